#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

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
  // position at the end, uncompress at 0. uncompress throws on bad data and
  // on content of more than `maxLength` bytes. Any level reads back the same.
  void compress(int level = DEFAULT_LEVEL);
  void uncompress(std::size_t maxLength = std::numeric_limits<std::size_t>::max());

  // zlib's own default level, its fastest, and stored blocks only.
  static constexpr int DEFAULT_LEVEL = -1;
  static constexpr int FASTEST_LEVEL = 1;
  static constexpr int STORED_LEVEL = 0;

  // A zlib stream inflated a piece at a time, from the bytes that `source`
  // hands over a piece at a time (each valid until its next call; none when
  // it has no more). Neither the stream nor its content need be held whole.
  class Inflater {
  public:
    using Source = std::function<std::string_view()>;
    Inflater(Source source, std::size_t maxLength);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    // The next inflated bytes, valid until the next call; empty after the
    // stream's end. Throws, as uncompress does, when the bytes are no zlib
    // stream, when they end before it does, and when the content grows
    // beyond `maxLength` bytes.
    std::string_view next();

  private:
    struct State;
    std::unique_ptr<State> s_;
  };

  // A zlib stream made of the bytes written to it, handed to `sink` a piece
  // at a time as it is made.
  class Deflater {
  public:
    using Sink = std::function<void(const std::uint8_t* data, std::size_t n)>;
    Deflater(Sink sink, int level = DEFAULT_LEVEL);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    void write(std::string_view bytes);
    // The rest of the stream and its checksum; nothing is written after.
    void finish();

  private:
    void deflateWith(int flush);
    struct State;
    std::unique_ptr<State> s_;
  };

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
