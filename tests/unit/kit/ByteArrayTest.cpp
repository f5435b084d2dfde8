/*
 * Checks ByteArray's plain reads and writes, its zlib compress and uncompress against python3's
 * zlib, and the streaming Deflater and Inflater, including the cap on inflated length. The helpers
 * shell out through std::system, so each step that needs python3 asserts an exit status of 0, and
 * a missing interpreter fails that step. Files go under gtest's temporary folder with a fixed name
 * per test, so a rerun overwrites them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "openfl/utils/ByteArray.h"
#include "runtime/Thrown.h"

using openfl::utils::ByteArray;

namespace {

// The name is appended without a separator of its own.
std::string tempPath(const std::string& name) { return ::testing::TempDir() + name; }

// Reads the file as raw bytes; a file that cannot be opened gives an empty string, because the
// stream iterator starts at end.
std::string readFile(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Returns std::system's raw status, and only 0 counts as success here.
int run(const std::string& cmd) { return std::system(cmd.c_str()); }

}  // namespace

TEST(ByteArray, ReadAndWriteWithDefaults) {
  ByteArray a;
  a.writeUTFBytes("hello ");
  a.writeUTFBytes("wörld");
  // The ö takes two bytes in UTF-8, so "hello " (6) plus "wörld" (6) is 12 bytes, and position
  // ends there too.
  EXPECT_EQ(a.getLength(), 12u);
  EXPECT_EQ(a.position, 12u);
  a.position = 0;
  ByteArray b;
  // With no offset or length, it takes everything from position to the end, which leaves nothing
  // available.
  a.readBytes(b);
  EXPECT_EQ(b.toString(), "hello wörld");
  EXPECT_EQ(a.bytesAvailable(), 0u);
  ByteArray c;
  // Offset 6 in b skips "hello ", so only "wörld" is copied.
  c.writeBytes(b, 6);
  EXPECT_EQ(c.toString(), "wörld");
  a.position = 0;
  EXPECT_EQ(a.readUTFBytes(5), "hello");
  // After reading "hello", 12 - 5 = 7 bytes remain, so asking for 100 throws instead of returning
  // a short string.
  EXPECT_THROW(a.readUTFBytes(100), runtime::Thrown);
}

TEST(ByteArray, CompressInflatesWithPythonZlib) {
  ByteArray a;
  std::string text = R"({"clientVersion":"1.0.0","patchFiles":[]})";
  for (int i = 0; i < 50; ++i) a.writeUTFBytes(text);
  std::string original = a.toString();
  a.compress();
  std::string in = tempPath("ba_compressed.bin"), out = tempPath("ba_inflated.bin");
  std::ofstream(in, std::ios::binary) << a.toString();
  // The script decompresses argv[1] into argv[2], and a decompress error makes python exit
  // nonzero.
  ASSERT_EQ(run("python3 -c \"import zlib,sys; open(sys.argv[2],'wb').write(zlib.decompress(open(sys.argv[1],'rb').read()))\" " +
                in + " " + out),
            0);
  EXPECT_EQ(readFile(out), original);
}

TEST(ByteArray, UncompressesAStreamMadeByPythonZlib) {
  std::string out = tempPath("ba_py.bin");
  ASSERT_EQ(run("python3 -c \"import zlib,sys; open(sys.argv[1],'wb').write(zlib.compress(('manifest ' * 5000).encode(), 9))\" " + out), 0);
  // The compressed bytes are appended raw through writeUTFBytes, then inflated in place.
  auto a = ByteArray::fromBytes(std::vector<std::uint8_t>());
  std::string data = readFile(out);
  a->writeUTFBytes(data);
  a->uncompress();
  EXPECT_EQ(a->position, 0u);
  // Nine bytes of "manifest " times 5000 is 45000, and uncompress rewinds position to 0.
  EXPECT_EQ(a->getLength(), 45000u);
  EXPECT_EQ(a->readUTFBytes(9), "manifest ");
}

TEST(ByteArray, UncompressRejectsDamagedData) {
  ByteArray a;
  a.writeUTFBytes("not a zlib stream");
  EXPECT_THROW(a.uncompress(), runtime::Thrown);
  ByteArray b;
  b.writeUTFBytes(std::string(100, 'x'));
  b.compress();
  // Cutting the last 6 bytes leaves the zlib stream incomplete.
  b.setLength(b.getLength() - 6);  // truncated
  EXPECT_THROW(b.uncompress(), runtime::Thrown);
}

namespace {
// The text of an inflater's pieces, read to the stream's end.
std::string inflateAll(ByteArray::Inflater& inflater) {
  std::string text;
  // An empty piece marks the end of the stream and stops the loop.
  for (auto piece = inflater.next(); !piece.empty(); piece = inflater.next()) text += piece;
  return text;
}

// The bytes as a source of pieces of `size` bytes.
ByteArray::Inflater::Source piecesOf(const std::string& bytes, std::size_t size) {
  // The offset is held behind a shared pointer, so every copy of the returned callable advances
  // one cursor.
  auto at = std::make_shared<std::size_t>(0);
  return [bytes, size, at] {
    // std::min keeps substr's start in range once the end is passed, so later calls return an
    // empty view instead of throwing.
    std::string_view piece = std::string_view(bytes).substr(std::min(*at, bytes.size()), size);
    *at += piece.size();
    return piece;
  };
}
}  // namespace

TEST(ByteArray, ZlibInPiecesAgreesWithPythonZlib) {
  // Text of a few hundred KiB, so that the streams span many pieces.
  std::string text;
  // Each record varies its number through i * 7919 % 100003 and grows the text until it passes
  // 300000 bytes.
  for (int i = 0; text.size() < 300000; ++i) text += R"({"path":"\\d\\f)" + std::to_string(i * 7919 % 100003) + "\"},";
  const std::string plain = tempPath("ba_pieces_plain.bin"), packed = tempPath("ba_pieces_packed.bin"),
                    back = tempPath("ba_pieces_back.bin");
  std::ofstream(plain, std::ios::binary) << text;

  for (int level : {ByteArray::STORED_LEVEL, ByteArray::FASTEST_LEVEL, ByteArray::DEFAULT_LEVEL}) {
    SCOPED_TRACE(level);
    std::string stream;
    ByteArray::Deflater deflater([&](const std::uint8_t* d, std::size_t n) { stream.append(reinterpret_cast<const char*>(d), n); },
                                 level);
    // The input goes in 1000-byte slices, about 300 writes per level, before finish flushes the
    // rest.
    for (std::size_t at = 0; at < text.size(); at += 1000) deflater.write(std::string_view(text).substr(at, 1000));
    deflater.finish();
    std::ofstream(packed, std::ios::binary) << stream;
    ASSERT_EQ(run("python3 -c \"import zlib,sys; open(sys.argv[2],'wb').write(zlib.decompress(open(sys.argv[1],'rb').read()))\" " +
                  packed + " " + back),
              0);
    EXPECT_EQ(readFile(back), text);
  }

  ASSERT_EQ(run("python3 -c \"import zlib,sys; open(sys.argv[2],'wb').write(zlib.compress(open(sys.argv[1],'rb').read(), 9))\" " +
                plain + " " + packed),
            0);
  const std::string stream = readFile(packed);
  // Piece sizes run from 1 byte to 1 MiB; the largest exceeds the whole stream, so it arrives as
  // one piece.
  for (std::size_t size : {1u, 7u, 65536u, 1u << 20}) {
    SCOPED_TRACE(size);
    // The cap equals the exact inflated size, which must still be allowed.
    ByteArray::Inflater inflater(piecesOf(stream, size), text.size());
    EXPECT_EQ(inflateAll(inflater), text);
    // After the end, next keeps returning an empty piece.
    EXPECT_TRUE(inflater.next().empty());
  }
}

TEST(ByteArray, InflatingStopsAtTheLengthAllowed) {
  // A small stream that would inflate far beyond what the caller allows is
  // stopped there, whole or in pieces; up to the limit it reads back.
  ByteArray packed;
  packed.writeUTFBytes(std::string(100000, ' '));
  packed.compress();
  const std::string stream = packed.toString();
  struct Case {
    std::size_t allowed;
    bool reads;
  } cases[] = {{100000, true}, {200000, true}, {99999, false}, {1000, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.allowed);
    ByteArray::Inflater inflater(piecesOf(stream, 4096), c.allowed);
    ByteArray whole;
    whole.writeUTFBytes(stream);
    if (c.reads) {
      EXPECT_EQ(inflateAll(inflater).size(), 100000u);
      // The whole-buffer uncompress enforces the same cap as the Inflater.
      EXPECT_NO_THROW(whole.uncompress(c.allowed));
      EXPECT_EQ(whole.getLength(), 100000u);
    } else {
      EXPECT_THROW(inflateAll(inflater), runtime::Thrown);
      EXPECT_THROW(whole.uncompress(c.allowed), runtime::Thrown);
    }
  }
  // A stream cut short, or bytes that are none, fail in pieces too.
  for (const std::string& bad : {stream.substr(0, stream.size() - 4), std::string("not a zlib stream")}) {
    // The 1 MiB cap is far above what these inputs inflate to, so only the damage itself can cause
    // the throw.
    ByteArray::Inflater inflater(piecesOf(bad, 3), 1 << 20);
    EXPECT_THROW(inflateAll(inflater), runtime::Thrown);
  }
}
