/*
 * Builds the compact entry table from one reader pass over the archive bytes, and turns a compact
 * entry back into a reader entry when its record is first asked for. read() appends the new
 * entries and then rebuilds the attached path map. The map keeps one index per stored path, that
 * of the path's last entry, sorted so it can be searched by halving.
 */
#include "hxZip/zip/ZipEntries.h"

#include <algorithm>
#include <numeric>

#include "runtime/Thrown.h"

namespace hxZip::zip {

namespace {

// A reader's date and time (MS-DOS ranges) in 32 bits, as MS-DOS keeps it.
std::uint32_t pack(const runtime::zip::DateTime& t) {
  // Seconds are halved into 5 bits, so an odd second is lost: 2020-03-15 10:30:45 packs as
  // (40<<25)|(3<<21)|(15<<16)|(10<<11)|(30<<5)|22.
  return static_cast<std::uint32_t>(t.year - 1980) << 25 | static_cast<std::uint32_t>(t.month) << 21 |
         static_cast<std::uint32_t>(t.day) << 16 | static_cast<std::uint32_t>(t.hour) << 11 |
         static_cast<std::uint32_t>(t.minute) << 5 | static_cast<std::uint32_t>(t.second / 2);
}

runtime::zip::DateTime unpack(std::uint32_t v) {
  // Splits the packed value back into its low and high 16-bit halves, matching the layout pack
  // builds.
  return runtime::zip::DateTime::fromDos(static_cast<std::uint16_t>(v & 0xffff), static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

ZipObjectPtr ZipEntries::operator[](std::size_t i) const {
  auto& entry = made_[i];
  // Made once and cached in made_, so every later call returns the same record; made_ is mutable,
  // which lets a const list fill it.
  if (!entry) entry = std::make_shared<ZipObject>(readerEntry(i));
  return entry;
}

runtime::zip::Entry ZipEntries::readerEntry(std::size_t i) const {
  const Compact& c = compact_[i];
  runtime::zip::Entry e;
  e.fileName = std::string(storedPath(i));
  e.fileTime = unpack(c.time);
  auto stored = bytes_.slice(static_cast<std::size_t>(c.dataAt), static_cast<std::size_t>(c.dataLength));
  // An entry whose inflation the reader put off gets a source sized to its inflated length; any
  // other entry takes its stored bytes as they are.
  e.data = c.inflatedLater ? runtime::zip::Reader::inflatedLater(std::move(stored), static_cast<std::size_t>(c.inflatedSize))
                           : std::make_shared<runtime::Bytes>(std::move(stored));
  e.dataSize = c.dataSize;
  if (c.hasCrc) e.crc32 = static_cast<std::int32_t>(c.crc);
  e.compressed = c.compressed;
  if (c.declared) e.fileSize64 = c.declaredSize;
  return e;
}

void ZipEntries::read(runtime::ByteStore bytes) {
  std::vector<Compact> read;
  std::string names;
  runtime::zip::Reader(bytes).withoutData().withoutExtraFields().read(
      [&](runtime::zip::Entry& e, const runtime::zip::Reader::Place& at) {
        Compact c;
        c.dataAt = at.dataAt;
        c.dataLength = at.dataLength;
        c.inflatedLater = at.inflatedLater;
        c.inflatedSize = at.inflatedSize;
        c.declared = e.fileSize64.has_value();
        c.declaredSize = e.fileSize64.value_or(0);
        // Counts from the end of the names already held, because this pass's names are appended to
        // names_ only after it ends.
        c.nameAt = names_.size() + names.size();
        c.nameLength = static_cast<std::uint16_t>(e.fileName.size());
        names += e.fileName;
        c.time = pack(e.fileTime);
        c.hasCrc = e.crc32.has_value();
        c.crc = static_cast<std::uint32_t>(e.crc32.value_or(0));
        c.dataSize = e.dataSize;
        c.compressed = e.compressed;
        read.push_back(c);
      });
  // The earlier entries' bytes go with the earlier archive: their records
  // are made now, holding their own.
  for (std::size_t i = 0; i < size(); ++i) (*this)[i];
  // Members change only after the reader pass has finished, so a failing pass leaves the list as
  // it was.
  bytes_ = std::move(bytes);
  names_ += names;
  compact_.insert(compact_.end(), read.begin(), read.end());
  names_.shrink_to_fit();
  compact_.shrink_to_fit();
  // New entries can add paths or replace a path's last entry, so the map is rebuilt here.
  if (map_) map_->rebuild();
}

void ZipEntries::Map::rebuild() {
  std::vector<std::uint32_t> order(list_.size());
  std::iota(order.begin(), order.end(), 0u);
  // By path, and among entries of one path the last of the archive first.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    auto pa = list_.storedPath(a), pb = list_.storedPath(b);
    // Among equal paths the higher index comes first: paths a, b, a at indices 0, 1, 2 sort as 2,
    // 0, 1.
    return pa != pb ? pa < pb : a > b;
  });
  // unique keeps the first index of each run of equal paths, which is that path's last entry: 2,
  // 0, 1 becomes 2, 1.
  order.erase(std::unique(order.begin(), order.end(),
                          [&](std::uint32_t a, std::uint32_t b) { return list_.storedPath(a) == list_.storedPath(b); }),
              order.end());
  order.shrink_to_fit();
  byPath_ = std::move(order);
}

long ZipEntries::Map::find(std::string_view path) const {
  auto it = std::lower_bound(byPath_.begin(), byPath_.end(), path,
                             [&](std::uint32_t i, std::string_view p) { return list_.storedPath(i) < p; });
  // lower_bound lands on the first path not below `path`; if that path differs, nothing matches.
  if (it == byPath_.end() || list_.storedPath(*it) != path) return -1;
  return static_cast<long>(*it);
}

void ZipEntries::Map::forEach(const std::function<void(const std::string&, const ZipObjectPtr&)>& fn) const {
  // Walks the paths in sorted order; each record is made on its first access, so a full walk makes
  // one record per path.
  for (auto i : byPath_) fn(std::string(list_.storedPath(i)), list_[i]);
}

}  // namespace hxZip::zip
