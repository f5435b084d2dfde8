#pragma once
// The bytes of one archive entry as they go into its file, made piece by
// piece: inflated when the entry is deflated, and checked against the size
// and CRC-32 that the entry declares. An entry that inflates to more than its
// size is stopped there; one that ends short or whose CRC-32 differs fails
// at its end, after its last piece, so a writer that keeps the file only on
// success never installs it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/Bytes.h"
#include "runtime/zip/Inflate.h"

namespace runtime::zip {

class EntryReader {
public:
  inline static const char* const SIZE_MISMATCH = "Entry size mismatch";
  inline static const char* const CRC_MISMATCH = "CRC-32 mismatch";

  // `data` must stay alive and unchanged while the reader is used.
  EntryReader(const ByteStore& data, bool deflated, std::optional<std::uint64_t> size,
              std::optional<std::uint32_t> crc);

  // The next piece, at most `room` bytes: in `buffer`, or in the entry's own
  // stored bytes; `piece` points at it. 0 once the entry is done. Throws the
  // inflater's failures ("Invalid data", "Eof"), SIZE_MISMATCH and
  // CRC_MISMATCH as runtime::Thrown.
  std::size_t read(std::uint8_t* buffer, std::size_t room, const std::uint8_t*& piece);

  ~EntryReader();
  EntryReader(const EntryReader&) = delete;
  EntryReader& operator=(const EntryReader&) = delete;

private:
  bool inflateWhole();
  std::size_t finish();
  void releaseRead(std::size_t upTo);

  const ByteStore& data_;
  bool deflated_;
  std::unique_ptr<Inflate> inflater_;  // made when the entry is inflated in pieces
  std::optional<std::uint64_t> size_;
  std::optional<std::uint32_t> crc_;
  std::uint64_t produced_ = 0;
  std::size_t storedAt_ = 0;
  std::size_t released_ = 0;
  std::uint32_t running_ = 0;
  bool done_ = false;
  // An entry small enough is inflated whole on its first read (faster than
  // in pieces) into a buffer borrowed from a pool; its pieces are then
  // handed out of it.
  bool triedWhole_ = false;
  std::vector<std::uint8_t>* whole_ = nullptr;
  std::size_t wholeAt_ = 0;
};

}  // namespace runtime::zip
