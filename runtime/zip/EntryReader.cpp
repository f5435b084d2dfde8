#include "runtime/zip/EntryReader.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "runtime/Thrown.h"

namespace runtime::zip {

namespace {
// The stored bytes already read are let go in steps of this size.
constexpr std::size_t RELEASE_STEP = std::size_t{8} << 20;

std::uint32_t crcOf(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    uInt part = static_cast<uInt>(std::min<std::size_t>(n, UINT_MAX));
    crc = static_cast<std::uint32_t>(::crc32(crc, p, part));
    p += part;
    n -= part;
  }
  return crc;
}
}  // namespace

EntryReader::EntryReader(const ByteStore& data, bool deflated, std::optional<std::uint64_t> size,
                         std::optional<std::uint32_t> crc)
    : data_(data), size_(size), crc_(crc) {
  if (deflated) inflater_ = std::make_unique<Inflate>(data.data(), data.size());
}

void EntryReader::releaseRead(std::size_t upTo) {
  if (upTo - released_ < RELEASE_STEP && upTo < data_.size()) return;
  data_.release(released_, upTo - released_);
  released_ = upTo;
}

std::size_t EntryReader::finish() {
  done_ = true;
  data_.release(released_, data_.size() - released_);
  if (size_ && produced_ != *size_) throw Thrown(SIZE_MISMATCH);
  if (crc_ && running_ != *crc_) throw Thrown(CRC_MISMATCH);
  return 0;
}

std::size_t EntryReader::read(std::uint8_t* buffer, std::size_t room, const std::uint8_t*& piece) {
  if (done_) return 0;
  std::size_t n;
  if (!inflater_) {
    // Stored: the piece is the entry's own bytes, where they are.
    n = std::min(room, data_.size() - storedAt_);
    piece = data_.data() + storedAt_;
    storedAt_ += n;
    if (size_ && produced_ + n > *size_) throw Thrown(SIZE_MISMATCH);
    releaseRead(storedAt_);
  } else {
    // Never more than the declared size, and one byte past it to learn
    // whether the stream would go on.
    std::size_t want = room;
    if (size_) want = static_cast<std::size_t>(std::clamp<std::uint64_t>(*size_ - produced_, 1, room));
    n = inflater_->readBytes(buffer, want);
    piece = buffer;
    if (size_ && produced_ + n > *size_) throw Thrown(SIZE_MISMATCH);
    releaseRead(inflater_->consumed());
  }
  if (n == 0) return finish();
  produced_ += n;
  running_ = crcOf(running_, piece, n);
  return n;
}

}  // namespace runtime::zip
