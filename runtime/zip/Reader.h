#pragma once
// Reads the local file entries of a zip archive from its first byte on, one
// after the other, up to the central directory. The central directory itself
// is never read.

#include <cstddef>
#include <cstdint>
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

  // Every entry, in archive order. Each entry's data is its own copy (or a
  // window, see above).
  std::vector<Entry> read();
  static std::vector<Entry> read(const std::vector<std::uint8_t>& bytes) {
    return Reader(bytes.data(), bytes.size()).read();
  }

private:
  bool readEntry(Entry& e);
  std::vector<ExtraField> readExtraFields(std::size_t length);
  void need(std::size_t n) const;
  std::uint16_t u16();
  std::uint32_t u32();
  std::uint64_t u64();
  BytesPtr copy(std::size_t n);

  const std::uint8_t* data_;
  std::size_t length_;
  std::size_t pos_ = 0;
  const ByteStore* store_ = nullptr;
  std::size_t released_ = 0;
};

}  // namespace runtime::zip
