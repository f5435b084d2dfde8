#include "openfl/utils/ByteArray.h"

#include <zlib.h>

#include <cstring>
#include <utility>

#include "runtime/Thrown.h"

namespace openfl::utils {

void ByteArray::setLength(std::size_t n) {
  b.resize(n);
  if (position > n) position = n;
}

void ByteArray::readBytes(ByteArray& bytes, std::size_t offset, std::size_t length) {
  if (length == 0) length = bytesAvailable();
  if (length > bytesAvailable()) throw runtime::Thrown("End of file was encountered.");
  if (bytes.b.size() < offset + length) bytes.b.resize(offset + length);
  std::memcpy(bytes.b.data() + offset, std::as_const(b).data() + position, length);
  position += length;
}

void ByteArray::writeBytes(const runtime::Bytes& bytes, std::size_t offset, std::size_t length) {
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

void ByteArray::compress() {
  uLongf size = compressBound(static_cast<uLong>(b.size()));
  std::vector<std::uint8_t> out(size);
  if (::compress2(out.data(), &size, std::as_const(b).data(), static_cast<uLong>(b.size()), Z_DEFAULT_COMPRESSION) !=
      Z_OK)
    throw runtime::Thrown("Compression failed");
  out.resize(size);
  b = std::move(out);
  position = b.size();
}

void ByteArray::uncompress() {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw runtime::Thrown("Decompression failed");
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[65536];
  zs.next_in = const_cast<Bytef*>(std::as_const(b).data());
  zs.avail_in = static_cast<uInt>(b.size());
  int rc;
  do {
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
  } while (rc != Z_STREAM_END && (zs.avail_in > 0 || zs.avail_out == 0));
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) throw runtime::Thrown("Error #2058: There was an error decompressing the data.");
  b = std::move(out);
  position = 0;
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
