/*
 * Implements the cursor-based reads and writes of the byte buffer and its zlib compression, both
 * whole-buffer and streamed. Reads throw an end-of-file error rather than returning short, and
 * writes grow the buffer past the position as needed. uncompress drives an Inflater over the
 * buffer's own bytes and joins its pieces. Inflater and Deflater each keep their z_stream and a
 * fixed output piece inside a heap State, so the header needs no zlib types.
 */
#include "openfl/utils/ByteArray.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "runtime/Thrown.h"

namespace openfl::utils {

void ByteArray::setLength(std::size_t n) {
  b.resize(n);
  // Shrinking below the position pulls the cursor back to the new end, so bytesAvailable reads 0
  // rather than pointing past the data.
  if (position > n) position = n;
}

void ByteArray::readBytes(ByteArray& bytes, std::size_t offset, std::size_t length) {
  // Length 0 means everything left. The destination grows to offset + length, so reading 10 bytes
  // at offset 4 into an empty array makes it 14 bytes long.
  if (length == 0) length = bytesAvailable();
  if (length > bytesAvailable()) throw runtime::Thrown("End of file was encountered.");
  if (bytes.b.size() < offset + length) bytes.b.resize(offset + length);
  std::memcpy(bytes.b.data() + offset, std::as_const(b).data() + position, length);
  position += length;
}

void ByteArray::writeBytes(const runtime::Bytes& bytes, std::size_t offset, std::size_t length) {
  // The offset is clamped to the source's size, and a length of 0 or one running past the end is
  // cut to what is left: a 10-byte source with offset 4 and length 20 writes 6 bytes.
  if (offset > bytes.b.size()) offset = bytes.b.size();
  if (length == 0 || offset + length > bytes.b.size()) length = bytes.b.size() - offset;
  if (&bytes == this) {
    // Writing a buffer into itself: copy the source first.
    std::vector<std::uint8_t> copy(bytes.b.begin() + offset, bytes.b.begin() + offset + length);
    writeBytes(copy.data(), copy.size());
    return;
  }
  writeBytes(bytes.b.data() + offset, length);
}

void ByteArray::writeBytes(const std::uint8_t* data, std::size_t n) {
  if (b.size() < position + n) b.resize(position + n);
  if (n) std::memcpy(b.data() + position, data, n);
  position += n;
}

void ByteArray::writeUTFBytes(const std::string& text) {
  writeBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string ByteArray::readUTFBytes(std::size_t length) {
  if (length > bytesAvailable()) throw runtime::Thrown("End of file was encountered.");
  std::string s(reinterpret_cast<const char*>(std::as_const(b).data() + position), length);
  position += length;
  return s;
}

std::uint8_t ByteArray::readUnsignedByte() {
  if (bytesAvailable() < 1) throw runtime::Thrown("End of file was encountered.");
  return std::as_const(b)[position++];
}

void ByteArray::writeByte(int value) {
  std::uint8_t v = static_cast<std::uint8_t>(value);
  writeBytes(&v, 1);
}

namespace {
// The unit of the piecewise zlib streams: big enough that zlib's own
// overhead per call is lost in the work, small enough to stay in a cache.
constexpr std::size_t PIECE = 64 * 1024;
const char* const DECOMPRESSION_ERROR = "Error #2058: There was an error decompressing the data.";
}  // namespace

void ByteArray::compress(int level) {
  // compressBound gives the largest size compress2 can produce, so one call suffices; size then
  // shrinks to the bytes actually written.
  uLongf size = compressBound(static_cast<uLong>(b.size()));
  std::vector<std::uint8_t> out(size);
  if (::compress2(out.data(), &size, std::as_const(b).data(), static_cast<uLong>(b.size()), level) != Z_OK)
    throw runtime::Thrown("Compression failed");
  out.resize(size);
  b = std::move(out);
  position = b.size();
}

void ByteArray::uncompress(std::size_t maxLength) {
  bool given = false;
  Inflater inflater(
      [this, &given] {
        // The source hands out the whole buffer once and then an empty view, which next takes as
        // input ending before the stream does.
        if (std::exchange(given, true)) return std::string_view();
        return std::string_view(reinterpret_cast<const char*>(std::as_const(b).data()), b.size());
      },
      maxLength);
  // The pieces are kept as they come and joined once at the end: the
  // content is never copied to a bigger buffer as it grows.
  std::vector<std::vector<std::uint8_t>> pieces;
  std::size_t total = 0;
  for (auto piece = inflater.next(); !piece.empty(); piece = inflater.next()) {
    pieces.emplace_back(piece.begin(), piece.end());
    total += piece.size();
  }
  std::vector<std::uint8_t> out;
  out.reserve(total);
  for (auto& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  // The buffer is replaced only after inflation has finished, so a throw from next leaves the
  // original content and position as they were.
  b = std::move(out);
  position = 0;
}

// rest keeps the part of the source's piece not yet fed to zlib, since one piece may exceed zlib's
// 32-bit counts. produced totals all output against maxLength.
struct ByteArray::Inflater::State {
  Source source;
  std::string_view rest;  // of the source's last piece, not yet given to zlib
  std::size_t maxLength = 0;
  std::size_t produced = 0;
  bool ended = false;
  z_stream zs{};
  std::vector<std::uint8_t> out = std::vector<std::uint8_t>(PIECE);
};

ByteArray::Inflater::Inflater(Source source, std::size_t maxLength) : s_(std::make_unique<State>()) {
  s_->source = std::move(source);
  s_->maxLength = maxLength;
  if (inflateInit(&s_->zs) != Z_OK) throw runtime::Thrown("Decompression failed");
}

ByteArray::Inflater::~Inflater() { inflateEnd(&s_->zs); }

std::string_view ByteArray::Inflater::next() {
  State& s = *s_;
  if (s.ended) return {};
  z_stream& zs = s.zs;
  zs.next_out = s.out.data();
  zs.avail_out = static_cast<uInt>(s.out.size());
  // Until some bytes come out, or the stream ends.
  while (zs.avail_out == s.out.size()) {
    if (zs.avail_in == 0) {
      if (s.rest.empty()) s.rest = s.source();
      if (s.rest.empty()) throw runtime::Thrown(DECOMPRESSION_ERROR);  // the bytes end before the stream
      // zlib counts in 32 bits.
      const std::size_t n = std::min<std::size_t>(s.rest.size(), 1u << 30);
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.rest.data()));
      zs.avail_in = static_cast<uInt>(n);
      s.rest.remove_prefix(n);
    }
    int rc = inflate(&zs, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      s.ended = true;
      break;
    }
    // Z_BUF_ERROR with no input left only means zlib needs more bytes, so the loop goes on to
    // fetch them; any other code is bad data.
    if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_in == 0)) throw runtime::Thrown(DECOMPRESSION_ERROR);
  }
  const std::size_t n = s.out.size() - zs.avail_out;
  s.produced += n;
  // The limit is checked after each piece, so up to one PIECE beyond maxLength may be inflated
  // before the throw, but that piece is never returned.
  if (s.produced > s.maxLength)
    throw runtime::Thrown("The data decompresses to more than " + std::to_string(s.maxLength) + " bytes.");
  return {reinterpret_cast<const char*>(s.out.data()), n};
}

struct ByteArray::Deflater::State {
  Sink sink;
  bool finished = false;
  z_stream zs{};
  std::vector<std::uint8_t> out = std::vector<std::uint8_t>(PIECE);
};

ByteArray::Deflater::Deflater(Sink sink, int level) : s_(std::make_unique<State>()) {
  s_->sink = std::move(sink);
  if (deflateInit(&s_->zs, level) != Z_OK) throw runtime::Thrown("Compression failed");
}

ByteArray::Deflater::~Deflater() { deflateEnd(&s_->zs); }

void ByteArray::Deflater::write(std::string_view bytes) {
  // After finish the checksum is already out, so further writes are refused.
  if (s_->finished) throw runtime::Thrown("Compression failed");
  // zlib counts in 32 bits.
  constexpr std::size_t MOST = 1u << 30;
  while (!bytes.empty()) {
    std::size_t n = std::min(bytes.size(), MOST);
    s_->zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    s_->zs.avail_in = static_cast<uInt>(n);
    deflateWith(Z_NO_FLUSH);
    bytes.remove_prefix(n);
  }
}

void ByteArray::Deflater::finish() {
  if (s_->finished) return;
  deflateWith(Z_FINISH);
  s_->finished = true;
}

void ByteArray::Deflater::deflateWith(int flush) {
  State& s = *s_;
  int rc;
  do {
    s.zs.next_out = s.out.data();
    s.zs.avail_out = static_cast<uInt>(s.out.size());
    rc = deflate(&s.zs, flush);
    if (rc == Z_STREAM_ERROR) throw runtime::Thrown("Compression failed");
    const std::size_t n = s.out.size() - s.zs.avail_out;
    if (n) s.sink(s.out.data(), n);
  } while (s.zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
}

std::shared_ptr<ByteArray> ByteArray::fromBytes(const runtime::BytesPtr& bytes) {
  if (!bytes) return nullptr;
  return fromBytes(bytes->b);
}

std::shared_ptr<ByteArray> ByteArray::fromBytes(runtime::ByteStore bytes) {
  auto a = std::make_shared<ByteArray>();
  a->b = std::move(bytes);
  return a;
}

}  // namespace openfl::utils
