#include "runtime/zip/Inflate.h"

#include <algorithm>
#include <climits>

#include "runtime/Thrown.h"

namespace runtime::zip {

Inflate::Inflate(const std::uint8_t* input, std::size_t length) : input_(input), length_(length) {
  // -15: raw DEFLATE with the largest window.
  if (inflateInit2(&zs_, -15) != Z_OK) throw Thrown("Inflater initialisation failed");
}

Inflate::~Inflate() { inflateEnd(&zs_); }

std::size_t Inflate::readBytes(std::uint8_t* out, std::size_t length) {
  std::size_t produced = 0;
  while (!finished_ && produced < length) {
    if (zs_.avail_in == 0) {
      // Feed the rest of the input in pieces zlib's 32-bit counters can hold.
      std::size_t left = length_ - consumed_;
      zs_.next_in = const_cast<Bytef*>(input_ + consumed_);
      zs_.avail_in = static_cast<uInt>(std::min<std::size_t>(left, UINT_MAX));
    }
    uInt before = zs_.avail_in;
    zs_.next_out = out + produced;
    zs_.avail_out = static_cast<uInt>(std::min<std::size_t>(length - produced, UINT_MAX));
    uInt room = zs_.avail_out;
    int rc = ::inflate(&zs_, Z_NO_FLUSH);
    consumed_ += before - zs_.avail_in;
    produced += room - zs_.avail_out;
    if (rc == Z_STREAM_END) {
      finished_ = true;
    } else if (rc == Z_OK || rc == Z_BUF_ERROR) {
      // Room left for output but nothing left to read: the input ended
      // before the final block.
      if (zs_.avail_in == 0 && consumed_ == length_ && zs_.avail_out > 0) throw Thrown("Eof");
    } else {
      throw Thrown("Invalid data");
    }
  }
  return produced;
}

std::vector<std::uint8_t> Inflate::all(const std::uint8_t* input, std::size_t length, std::size_t sizeHint,
                                       std::size_t* consumed) {
  Inflate inflater(input, length);
  std::vector<std::uint8_t> out;
  out.reserve(sizeHint);
  std::size_t n;
  do {
    // Read straight into the output's tail instead of a separate chunk.
    std::size_t at = out.size();
    out.resize(at + CHUNK);
    n = inflater.readBytes(out.data() + at, CHUNK);
    out.resize(at + n);
  } while (n == CHUNK);
  if (consumed) *consumed = inflater.consumed();
  return out;
}

std::uint64_t Inflate::measure(const std::uint8_t* input, std::size_t length, std::size_t* consumed) {
  Inflate inflater(input, length);
  thread_local std::vector<std::uint8_t> scratch(CHUNK);
  std::uint64_t total = 0;
  std::size_t n;
  do {
    n = inflater.readBytes(scratch.data(), CHUNK);
    total += n;
  } while (n == CHUNK);
  if (consumed) *consumed = inflater.consumed();
  return total;
}

}  // namespace runtime::zip
