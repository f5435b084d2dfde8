#include "runtime/zip/Reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/Thrown.h"
#include "runtime/zip/Inflate.h"
#include "runtime/zip/InflatedLater.h"

namespace runtime::zip {

namespace {
constexpr std::uint32_t LOCAL_HEADER = 0x04034b50;
constexpr std::uint32_t CENTRAL_HEADER = 0x02014b50;
constexpr std::uint32_t END_OF_CENTRAL = 0x06054b50;
constexpr std::uint32_t ZIP64_END_OF_CENTRAL = 0x06064b50;
constexpr std::uint32_t ZIP64_LOCATOR = 0x07064b50;
constexpr std::uint32_t DESCRIPTOR = 0x08074b50;
constexpr std::uint16_t FLAG_DESCRIPTOR = 1 << 3;
constexpr std::uint16_t FLAG_UTF8 = 1 << 11;
constexpr int ZIP64_EXTRA = 0x0001;
constexpr std::uint32_t ZIP64_SIZE = 0xffffffffu;
// Fixed parts of the records, after their signature where they have one.
constexpr std::size_t LOCAL_FIXED = 26;
constexpr std::size_t CENTRAL_FIXED = 46;  // with its signature
constexpr std::size_t END_FIXED = 22;      // with its signature
constexpr std::size_t LOCATOR_SIZE = 20;
constexpr std::size_t ZIP64_END_FIXED = 56;
// How far the reader gets ahead before it lets go of the pages behind it.
constexpr std::size_t RELEASE_STEP = std::size_t{8} << 20;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t le64(const std::uint8_t* p) { return le32(p) | static_cast<std::uint64_t>(le32(p + 4)) << 32; }

// The sizes of a zip64 extra record of a local header: the uncompressed
// size, then the compressed one, each present when its header field is all
// ones (a local header is meant to carry both; a writer that gives both
// while only one header field is all ones is read the same way).
void readZip64Sizes(const std::uint8_t* d, std::size_t n, std::uint64_t& uncompressed, std::uint64_t& compressed) {
  std::size_t at = 0;
  bool both = n >= 16;
  if ((both || uncompressed == ZIP64_SIZE) && n >= at + 8) {
    uncompressed = le64(d + at);
    at += 8;
  }
  if ((both || compressed == ZIP64_SIZE) && n >= at + 8) compressed = le64(d + at);
}
}  // namespace

DateTime DateTime::fromDos(std::uint16_t time, std::uint16_t date) {
  DateTime t;
  t.hour = (time >> 11) & 31;
  t.minute = (time >> 5) & 63;
  t.second = (time & 31) * 2;
  t.year = 1980 + ((date >> 9) & 127);
  t.month = (date >> 5) & 15;
  t.day = date & 31;
  return t;
}

std::string DateTime::toString() const {
  char s[32];
  std::snprintf(s, sizeof s, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return s;
}

bool DateTime::parse(const std::string& text, DateTime& out) {
  DateTime t;
  char tail;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second,
                  &tail) != 6)
    return false;
  out = t;
  return true;
}

void Reader::need(std::size_t n) const {
  if (length_ - pos_ < n) throw Thrown(END_OF_INPUT);
}

std::uint32_t Reader::u32() {
  need(4);
  std::uint32_t v = le32(data_ + pos_);
  pos_ += 4;
  return v;
}

std::uint64_t Reader::u64() {
  need(8);
  std::uint64_t v = le64(data_ + pos_);
  pos_ += 8;
  return v;
}

BytesPtr Reader::copy(std::size_t n) {
  need(n);
  BytesPtr b = store_ && store_->windowed()
                   ? std::make_shared<Bytes>(store_->slice(pos_, n))
                   : std::make_shared<Bytes>(std::vector<std::uint8_t>(data_ + pos_, data_ + pos_ + n));
  pos_ += n;
  return b;
}

std::vector<Entry> Reader::read() {
  std::vector<Entry> entries;
  read([&](Entry& e, const Place&) { entries.push_back(std::move(e)); });
  return entries;
}

void Reader::read(const std::function<void(Entry&, const Place&)>& take) {
  Entry e;
  for (;;) {
    Place at;
    e = Entry();
    if (!readEntry(e, at)) break;
    take(e, at);
    if (store_ && pos_ - released_ >= RELEASE_STEP) {
      store_->release(released_, pos_ - released_);
      released_ = pos_;
    }
  }
  if (store_) store_->release(released_, pos_ - released_);
}

void Reader::readExtraFields(const std::uint8_t* p, std::size_t length, std::vector<ExtraField>& out) {
  while (length > 0) {
    if (length < 4) throw Thrown(INVALID_EXTRA_FIELDS);
    std::size_t size = le16(p + 2);
    // A record may not reach past the extra field: that would read the
    // entry's data as part of it and shift everything after.
    if (size > length - 4) throw Thrown(INVALID_EXTRA_FIELDS);
    if (keepExtraFields_) {
      ExtraField f;
      f.tag = le16(p);
      std::size_t at = static_cast<std::size_t>(p + 4 - data_);
      f.data = store_ && store_->windowed() ? std::make_shared<Bytes>(store_->slice(at, size))
                                            : std::make_shared<Bytes>(std::vector<std::uint8_t>(p + 4, p + 4 + size));
      out.push_back(std::move(f));
    }
    p += 4 + size;
    length -= 4 + size;
  }
}

bool Reader::readEntry(Entry& e, Place& place) {
  const std::size_t headerAt = place.headerAt = pos_;
  std::uint32_t signature = u32();
  if (signature == CENTRAL_HEADER || signature == END_OF_CENTRAL) return false;
  if (signature != LOCAL_HEADER) throw Thrown(INVALID_DATA);
  // The fixed part in one piece. The method is judged before the input is
  // found short: an unsupported entry fails as such wherever the cut is.
  const std::uint8_t* h = data_ + pos_;
  if (length_ - pos_ >= 6) {
    std::uint16_t method = le16(h + 4);
    if (method != 0 && method != 8) throw Thrown(UNSUPPORTED_COMPRESSION + std::to_string(method));
  }
  need(LOCAL_FIXED);
  // version needed (h + 0): ignored
  std::uint16_t flags = le16(h + 2);
  std::uint16_t method = le16(h + 4);
  std::uint16_t time = le16(h + 6);
  std::uint16_t date = le16(h + 8);
  std::uint32_t crc = le32(h + 10);
  std::uint32_t compressedSize = le32(h + 14);
  std::uint32_t uncompressedSize = le32(h + 18);
  std::size_t nameLength = le16(h + 22);
  std::size_t extraLength = le16(h + 24);
  pos_ += LOCAL_FIXED;
  need(nameLength);
  e.fileName.assign(reinterpret_cast<const char*>(data_ + pos_), nameLength);
  pos_ += nameLength;
  need(extraLength);
  const std::uint8_t* extra = data_ + pos_;
  readExtraFields(extra, extraLength, e.extraFields);
  pos_ += extraLength;
  if (flags & FLAG_UTF8) e.extraFields.push_back(ExtraField{ExtraField::Kind::Utf8, 0, nullptr});
  e.fileTime = DateTime::fromDos(time, date);
  e.compressed = method != 0;
  std::uint64_t fileSize = uncompressedSize, dataSize = compressedSize;
  bool zip64 = false;
  for (std::size_t at = 0; at < extraLength; at += 4 + le16(extra + at + 2)) {
    if (le16(extra + at) != ZIP64_EXTRA) continue;
    readZip64Sizes(extra + at + 4, le16(extra + at + 2), fileSize, dataSize);
    zip64 = true;
    break;
  }

  if (!(flags & FLAG_DESCRIPTOR)) {
    e.fileSize64 = fileSize;
    e.fileSize = static_cast<std::int32_t>(fileSize);
    e.dataSize = static_cast<std::int32_t>(dataSize);
    e.crc32 = static_cast<std::int32_t>(crc);
    if (dataSize > length_ - pos_) throw Thrown(END_OF_INPUT);
    place.dataAt = pos_;
    place.dataLength = static_cast<std::size_t>(dataSize);
    if (keepData_)
      e.data = copy(place.dataLength);
    else
      pos_ += place.dataLength;
    return true;
  }

  std::size_t consumed = 0;
  std::uint64_t inflated = 0;
  if (method == 0) {
    // Stored, sizes after the data: only the central directory says where
    // the data end.
    std::uint64_t stored = storedSizeFromCentralDirectory(headerAt);
    if (stored > length_ - pos_) throw Thrown(END_OF_INPUT);
    consumed = static_cast<std::size_t>(stored);
  } else {
    // Deflated: the DEFLATE stream itself tells where it ends.
    inflated = Inflate::measure(data_ + pos_, length_ - pos_, &consumed);
  }
  place.dataAt = pos_;
  place.dataLength = consumed;
  place.inflatedLater = method != 0;
  place.inflatedSize = static_cast<std::size_t>(inflated);
  BytesPtr stored;
  if (keepData_)
    stored = copy(consumed);
  else
    pos_ += consumed;
  std::uint32_t descriptorCrc = u32();
  if (descriptorCrc == DESCRIPTOR) descriptorCrc = u32();
  // With a zip64 extra field the descriptor's sizes take 8 bytes each.
  std::uint64_t size;
  if (zip64) {
    u64();  // compressed size
    size = u64();
  } else {
    u32();
    size = u32();
  }
  if (stored) e.data = method == 0 ? std::move(stored) : inflatedLater(std::move(stored->b), place.inflatedSize);
  e.crc32 = static_cast<std::int32_t>(descriptorCrc);
  e.compressed = false;
  e.fileSize64 = size;
  e.dataSize = e.fileSize = static_cast<std::int32_t>(size);
  return true;
}

BytesPtr Reader::inflatedLater(ByteStore deflated, std::size_t size) {
  // Its inflated bytes are made again only when they are read.
  auto later = std::make_shared<InflatedLater>(std::move(deflated), size);
  return std::make_shared<Bytes>(ByteStore::window(later, 0, later->size()));
}

std::uint64_t Reader::storedSizeFromCentralDirectory(std::size_t headerAt) {
  if (!centralRead_) {
    readCentralDirectory();
    centralRead_ = true;
  }
  auto it = std::lower_bound(storedSizes_.begin(), storedSizes_.end(),
                             std::make_pair(std::uint64_t{headerAt}, std::uint64_t{0}));
  if (it == storedSizes_.end() || it->first != headerAt) throw Thrown(INVALID_DATA);
  return it->second;
}

void Reader::readCentralDirectory() {
  // The end record: the last one in the input that fits it and whose
  // central directory ends right where the end records begin (a comment may
  // hold anything, an end record too). No end record at all: the archive
  // was cut short.
  if (length_ < END_FIXED) throw Thrown(END_OF_INPUT);
  bool found = false, anyEnd = false;
  std::uint64_t count = 0, size = 0, offset = 0;
  std::size_t lowest = length_ - END_FIXED - std::min<std::size_t>(length_ - END_FIXED, 0xffff);
  for (std::size_t at = length_ - END_FIXED + 1; !found && at-- > lowest;) {
    const std::uint8_t* end = data_ + at;
    if (le32(end) != END_OF_CENTRAL || at + END_FIXED + le16(end + 20) > length_) continue;
    anyEnd = true;
    count = le16(end + 10);
    size = le32(end + 12);
    offset = le32(end + 16);
    std::uint64_t endsAt = at;
    // Zip64: the locator just before the end record points at the zip64
    // end record, whose fields replace those of the end record.
    if (at >= LOCATOR_SIZE && le32(end - LOCATOR_SIZE) == ZIP64_LOCATOR) {
      endsAt = le64(end - LOCATOR_SIZE + 8);
      if (endsAt > at - LOCATOR_SIZE || at - LOCATOR_SIZE - endsAt < ZIP64_END_FIXED ||
          le32(data_ + endsAt) != ZIP64_END_OF_CENTRAL)
        continue;
      count = le64(data_ + endsAt + 32);
      size = le64(data_ + endsAt + 40);
      offset = le64(data_ + endsAt + 48);
    }
    found = offset <= endsAt && size == endsAt - offset;
  }
  if (!found) throw Thrown(anyEnd ? INVALID_DATA : END_OF_INPUT);
  // In blocks: each record's fixed part, then its name, extra and comment.
  const std::uint8_t* p = data_ + offset;
  const std::uint8_t* last = p + size;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (static_cast<std::size_t>(last - p) < CENTRAL_FIXED || le32(p) != CENTRAL_HEADER) throw Thrown(INVALID_DATA);
    std::uint16_t flags = le16(p + 8);
    std::uint16_t method = le16(p + 10);
    std::uint64_t compressed = le32(p + 20);
    std::uint64_t uncompressed = le32(p + 24);
    std::size_t nameLength = le16(p + 28), extraLength = le16(p + 30), commentLength = le16(p + 32);
    std::uint64_t localAt = le32(p + 42);
    std::size_t recordSize = CENTRAL_FIXED + nameLength + extraLength + commentLength;
    if (static_cast<std::size_t>(last - p) < recordSize) throw Thrown(INVALID_DATA);
    // A zip64 record holds, in this order, the fields that are all ones:
    // uncompressed size, compressed size, local header offset.
    const std::uint8_t* extra = p + CENTRAL_FIXED + nameLength;
    for (std::size_t at = 0; at + 4 <= extraLength;) {
      std::size_t n = le16(extra + at + 2);
      if (n > extraLength - at - 4) break;
      if (le16(extra + at) == ZIP64_EXTRA) {
        const std::uint8_t* d = extra + at + 4;
        std::size_t used = 0;
        for (std::uint64_t* field : {&uncompressed, &compressed, &localAt}) {
          if (*field != ZIP64_SIZE || used + 8 > n) continue;
          *field = le64(d + used);
          used += 8;
        }
        break;
      }
      at += 4 + n;
    }
    if (method == 0 && (flags & FLAG_DESCRIPTOR)) storedSizes_.emplace_back(localAt, compressed);
    p += recordSize;
  }
  std::sort(storedSizes_.begin(), storedSizes_.end());
}

}  // namespace runtime::zip
