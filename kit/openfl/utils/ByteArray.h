#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/Bytes.h"

namespace openfl::utils {

// A byte buffer with a read/write position. It is the runtime's byte buffer
// with a cursor, so it goes wherever bytes go.
class ByteArray : public runtime::Bytes {
public:
  ByteArray() = default;
  explicit ByteArray(std::size_t length) { b.resize(length); }

  std::size_t position = 0;

  std::size_t getLength() const { return b.size(); }
  void setLength(std::size_t n);
  std::size_t bytesAvailable() const { return position < b.size() ? b.size() - position : 0; }

  // Reads `length` bytes (0: all that are available) from the position into
  // `bytes` at `offset`. Throws an end-of-file error when fewer are left.
  void readBytes(ByteArray& bytes, std::size_t offset = 0, std::size_t length = 0);
  // Writes `length` bytes (0: all from `offset` on) of `bytes` at the position.
  void writeBytes(const runtime::Bytes& bytes, std::size_t offset = 0, std::size_t length = 0);
  void writeBytes(const std::uint8_t* data, std::size_t n);
  void writeUTFBytes(const std::string& text);
  std::string readUTFBytes(std::size_t length);
  std::uint8_t readUnsignedByte();
  void writeByte(int value);

  // zlib stream (RFC 1950) in place of the content. compress leaves the
  // position at the end, uncompress at 0. uncompress throws on bad data.
  void compress();
  void uncompress();

  std::string toString() const { return std::string(b.begin(), b.end()); }

  // A byte array holding a copy of the bytes; null stays null. A window of
  // a source outside the heap stays one (its bytes are never changed, so it
  // is as good as a copy).
  static std::shared_ptr<ByteArray> fromBytes(const runtime::BytesPtr& bytes);
  static std::shared_ptr<ByteArray> fromBytes(runtime::ByteStore bytes);
  static std::shared_ptr<ByteArray> fromBytes(std::vector<std::uint8_t> bytes) {
    return fromBytes(runtime::ByteStore(std::move(bytes)));
  }
};
using ByteArrayPtr = std::shared_ptr<ByteArray>;

}  // namespace openfl::utils
