// Raw DEFLATE decompression in reads of 65536 bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "runtime/Thrown.h"
#include "runtime/zip/Inflate.h"

using runtime::zip::Inflate;

namespace {

std::vector<std::uint8_t> rawDeflate(const std::vector<std::uint8_t>& in) {
  z_stream zs{};
  // Window bits of -15 make zlib write raw DEFLATE with no header or trailer, independent of the
  // inflater under test, and deflateBound sizes the buffer so a single Z_FINISH call completes the
  // stream.
  deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(in.size())));
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

std::vector<std::uint8_t> pattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  std::uint32_t x = 12345;
  // A fixed-seed linear congruential generator whose top byte is taken at each step, so every run
  // gets the same bytes.
  for (auto& b : v) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 24);
  return v;
}

// Returns the message of the Thrown that Inflate::all raises, or a marker when nothing is thrown,
// so a test can compare the failure as text.
std::string failure(const std::vector<std::uint8_t>& in) {
  try {
    Inflate::all(in.data(), in.size());
  } catch (const runtime::Thrown& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

}  // namespace

TEST(Inflate, SizesAroundTheReadSize) {
  // Sizes of zero, one, each side of one read, and several whole reads, where an off-by-one at a
  // read boundary would lose or repeat bytes; the consumed count must equal the whole packed
  // input.
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, Inflate::CHUNK - 1, Inflate::CHUNK, Inflate::CHUNK + 1,
                        2 * Inflate::CHUNK, 3 * Inflate::CHUNK}) {
    auto data = pattern(n);
    auto packed = rawDeflate(data);
    std::size_t consumed = 0;
    EXPECT_EQ(Inflate::all(packed.data(), packed.size(), 0, &consumed), data) << n;
    EXPECT_EQ(consumed, packed.size()) << n;
  }
}

TEST(Inflate, BytesAfterTheStreamAreIgnored) {
  auto data = pattern(1000);
  auto packed = rawDeflate(data);
  std::size_t length = packed.size();
  packed.insert(packed.end(), {1, 2, 3, 4, 5});
  std::size_t consumed = 0;
  EXPECT_EQ(Inflate::all(packed.data(), packed.size(), 0, &consumed), data);
  // consumed stops at the end of the DEFLATE stream, so the five trailing bytes are neither
  // decoded nor counted.
  EXPECT_EQ(consumed, length);
}

TEST(Inflate, ReadsReturnZeroAtTheEnd) {
  auto data = pattern(Inflate::CHUNK);
  auto packed = rawDeflate(data);
  Inflate inflater(packed.data(), packed.size());
  std::vector<std::uint8_t> chunk(Inflate::CHUNK);
  EXPECT_EQ(inflater.readBytes(chunk.data(), chunk.size()), Inflate::CHUNK);
  // After exactly one full read, the next read returns 0 and the inflater reports itself finished.
  EXPECT_EQ(inflater.readBytes(chunk.data(), chunk.size()), 0u);
  EXPECT_TRUE(inflater.finished());
}

TEST(Inflate, Failures) {
  auto packed = rawDeflate(pattern(5000));
  auto truncated = std::vector<std::uint8_t>(packed.begin(), packed.begin() + packed.size() / 2);
  // Bytes that do not form a valid block give "Invalid data", while input that ends mid-stream,
  // including no input at all, gives "Eof".
  EXPECT_EQ(failure({0xff, 0xff, 0xff}), "Invalid data");
  EXPECT_EQ(failure(truncated), "Eof");
  EXPECT_EQ(failure({}), "Eof");
}
