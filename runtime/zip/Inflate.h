#pragma once
// Raw DEFLATE (RFC 1951) decompression over a byte range: no zlib header, no
// checksum. Reads go chunk by chunk so the caller decides how output grows.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace runtime::zip {

class Inflate {
public:
  // The chunk size of every read of the archive code.
  static constexpr std::size_t CHUNK = 65536;

  Inflate(const std::uint8_t* input, std::size_t length);
  ~Inflate();
  Inflate(const Inflate&) = delete;
  Inflate& operator=(const Inflate&) = delete;

  // Inflates up to `length` bytes into `out`; returns the count, 0 once the
  // stream has ended. Throws "Invalid data" for a corrupt stream and "Eof"
  // when the input ends before the stream does.
  std::size_t readBytes(std::uint8_t* out, std::size_t length);
  // Input bytes consumed so far; after the end, the stream's exact length.
  std::size_t consumed() const { return consumed_; }
  bool finished() const { return finished_; }

  // The whole stream inflated in reads of CHUNK bytes. `sizeHint` only
  // reserves room, it never limits the result.
  static std::vector<std::uint8_t> all(const std::uint8_t* input, std::size_t length, std::size_t sizeHint = 0,
                                       std::size_t* consumed = nullptr);
  // The length of the whole stream inflated, its bytes dropped as they come.
  static std::uint64_t measure(const std::uint8_t* input, std::size_t length, std::size_t* consumed = nullptr);

private:
  z_stream zs_{};
  const std::uint8_t* input_;
  std::size_t length_;
  std::size_t consumed_ = 0;
  bool finished_ = false;
};

}  // namespace runtime::zip
