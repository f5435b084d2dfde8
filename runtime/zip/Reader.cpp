#include "runtime/zip/Reader.h"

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
constexpr std::uint32_t DESCRIPTOR = 0x08074b50;
constexpr std::uint16_t FLAG_DESCRIPTOR = 1 << 3;
constexpr std::uint16_t FLAG_UTF8 = 1 << 11;
constexpr int ZIP64_EXTRA = 0x0001;
constexpr std::uint32_t ZIP64_SIZE = 0xffffffffu;
// How far the reader gets ahead before it lets go of the pages behind it.
constexpr std::size_t RELEASE_STEP = std::size_t{8} << 20;

std::uint64_t le64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// The sizes of a zip64 extra field of a local header: the uncompressed size,
// then the compressed one, each present when its header field is all ones
// (a local header is meant to carry both; a writer that gives both while
// only one header field is all ones is read the same way).
bool readZip64Sizes(const std::vector<ExtraField>& fields, std::uint64_t& uncompressed, std::uint64_t& compressed) {
  for (auto& f : fields) {
    if (f.kind != ExtraField::Kind::Record || f.tag != ZIP64_EXTRA || !f.data) continue;
    const auto& d = f.data->b;
    std::size_t at = 0;
    bool both = d.size() >= 16;
    if ((both || uncompressed == ZIP64_SIZE) && d.size() >= at + 8) {
      uncompressed = le64(d.data() + at);
      at += 8;
    }
    if ((both || compressed == ZIP64_SIZE) && d.size() >= at + 8) compressed = le64(d.data() + at);
    return true;
  }
  return false;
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

std::uint16_t Reader::u16() {
  need(2);
  std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
  pos_ += 2;
  return v;
}

std::uint32_t Reader::u32() {
  need(4);
  std::uint32_t v = static_cast<std::uint32_t>(data_[pos_]) | static_cast<std::uint32_t>(data_[pos_ + 1]) << 8 |
                    static_cast<std::uint32_t>(data_[pos_ + 2]) << 16 |
                    static_cast<std::uint32_t>(data_[pos_ + 3]) << 24;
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
  for (;;) {
    Entry e;
    if (!readEntry(e)) break;
    entries.push_back(std::move(e));
    if (store_ && pos_ - released_ >= RELEASE_STEP) {
      store_->release(released_, pos_ - released_);
      released_ = pos_;
    }
  }
  if (store_) store_->release(released_, pos_ - released_);
  return entries;
}

std::vector<ExtraField> Reader::readExtraFields(std::size_t length) {
  std::vector<ExtraField> fields;
  while (length > 0) {
    if (length < 4) throw Thrown(INVALID_EXTRA_FIELDS);
    ExtraField f;
    f.tag = u16();
    std::size_t size = u16();
    // A record may not reach past the extra field: that would read the
    // entry's data as part of it and shift everything after.
    if (size > length - 4) throw Thrown(INVALID_EXTRA_FIELDS);
    f.data = copy(size);
    fields.push_back(std::move(f));
    length -= 4 + size;
  }
  return fields;
}

bool Reader::readEntry(Entry& e) {
  std::uint32_t signature = u32();
  if (signature == CENTRAL_HEADER || signature == END_OF_CENTRAL) return false;
  if (signature != LOCAL_HEADER) throw Thrown(INVALID_DATA);
  u16();  // version needed: ignored
  std::uint16_t flags = u16();
  std::uint16_t method = u16();
  if (method != 0 && method != 8) throw Thrown(UNSUPPORTED_COMPRESSION + std::to_string(method));
  std::uint16_t time = u16();
  std::uint16_t date = u16();
  std::uint32_t crc = u32();
  std::uint32_t compressedSize = u32();
  std::uint32_t uncompressedSize = u32();
  std::uint16_t nameLength = u16();
  std::uint16_t extraLength = u16();
  need(nameLength);
  e.fileName.assign(reinterpret_cast<const char*>(data_ + pos_), nameLength);
  pos_ += nameLength;
  need(extraLength);
  e.extraFields = readExtraFields(extraLength);
  if (flags & FLAG_UTF8) e.extraFields.push_back(ExtraField{ExtraField::Kind::Utf8, 0, nullptr});
  e.fileTime = DateTime::fromDos(time, date);
  e.compressed = method != 0;
  std::uint64_t fileSize = uncompressedSize, dataSize = compressedSize;
  bool zip64 = readZip64Sizes(e.extraFields, fileSize, dataSize);

  if (!(flags & FLAG_DESCRIPTOR)) {
    e.fileSize64 = fileSize;
    e.fileSize = static_cast<std::int32_t>(fileSize);
    e.dataSize = static_cast<std::int32_t>(dataSize);
    e.crc32 = static_cast<std::int32_t>(crc);
    if (dataSize > length_ - pos_) throw Thrown(END_OF_INPUT);
    e.data = copy(static_cast<std::size_t>(dataSize));
    return true;
  }

  // Sizes follow the data: the DEFLATE stream itself tells where it ends.
  // Its inflated bytes are made again only when they are read.
  std::size_t consumed = 0;
  std::uint64_t inflated = Inflate::measure(data_ + pos_, length_ - pos_, &consumed);
  BytesPtr stored = copy(consumed);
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
  auto later = std::make_shared<InflatedLater>(std::move(stored->b), static_cast<std::size_t>(inflated));
  e.data = std::make_shared<Bytes>(ByteStore::window(later, 0, later->size()));
  e.crc32 = static_cast<std::int32_t>(descriptorCrc);
  e.compressed = false;
  e.fileSize64 = size;
  e.dataSize = e.fileSize = static_cast<std::int32_t>(size);
  return true;
}

}  // namespace runtime::zip
