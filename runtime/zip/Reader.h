#pragma once
// Reads the local file entries of a zip archive from its first byte on, one
// after the other, up to the central directory. The central directory is
// read only for a stored entry whose sizes follow its data (streaming
// writers make them): nothing in its local header tells where its data end.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "runtime/zip/Entry.h"

namespace runtime::zip {

class Reader {
public:
  // Texts of the failures, thrown as runtime::Thrown.
  inline static const char* const INVALID_DATA = "Invalid Zip Data";
  inline static const char* const UNSUPPORTED_COMPRESSION = "Unsupported compression ";
  inline static const char* const INVALID_EXTRA_FIELDS = "Invalid extra fields data";
  inline static const char* const END_OF_INPUT = "Eof";

  Reader(const std::uint8_t* data, std::size_t length) : data_(data), length_(length) {}
  // Over a byte store: an entry's data is then a window of a windowed store
  // instead of a copy, and the pages already read are let go as it reads.
  explicit Reader(const ByteStore& bytes) : data_(bytes.data()), length_(bytes.size()), store_(&bytes) {}

  // Entries without their extra field records, for a caller that has no use
  // for them: the records are still checked and their zip64 sizes read, but
  // not kept.
  Reader& withoutExtraFields() {
    keepExtraFields_ = false;
    return *this;
  }
  // Entries without `data`, for a caller that takes each entry's bytes from
  // the input itself, where its Place says they lie.
  Reader& withoutData() {
    keepData_ = false;
    return *this;
  }

  // Where an entry lies in the input.
  struct Place {
    std::size_t headerAt = 0;
    // Its bytes as stored.
    std::size_t dataAt = 0, dataLength = 0;
    // Deflated and sized after its data: its `data` are those bytes
    // inflated, this many, made only when they are read.
    bool inflatedLater = false;
    std::size_t inflatedSize = 0;
  };

  // Every entry, in archive order. Each entry's data is its own copy (or a
  // window, see above).
  std::vector<Entry> read();
  static std::vector<Entry> read(const std::vector<std::uint8_t>& bytes) {
    return Reader(bytes.data(), bytes.size()).read();
  }
  // The same entries handed to `take` one at a time as they are read, with
  // where each one lies; `take` may move from the entry. A failure can come
  // after some entries have been taken.
  void read(const std::function<void(Entry&, const Place&)>& take);

  // The `data` of an entry deflated and sized after its data: `deflated`
  // inflates to `size` bytes, made only when they are read.
  static BytesPtr inflatedLater(ByteStore deflated, std::size_t size);

private:
  bool readEntry(Entry& e, Place& at);
  void readExtraFields(const std::uint8_t* p, std::size_t length, std::vector<ExtraField>& out);
  std::uint64_t storedSizeFromCentralDirectory(std::size_t headerAt);
  void readCentralDirectory();
  void need(std::size_t n) const;
  std::uint32_t u32();
  std::uint64_t u64();
  BytesPtr copy(std::size_t n);

  const std::uint8_t* data_;
  std::size_t length_;
  std::size_t pos_ = 0;
  const ByteStore* store_ = nullptr;
  std::size_t released_ = 0;
  bool keepExtraFields_ = true;
  bool keepData_ = true;
  // From the central directory, read when first needed: the data size of
  // each stored entry with sizes after its data, by where its local header
  // begins, in that order.
  bool centralRead_ = false;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> storedSizes_;
};

}  // namespace runtime::zip
