#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "openfl/utils/ByteArray.h"
#include "runtime/Thrown.h"

using openfl::utils::ByteArray;

namespace {

std::string tempPath(const std::string& name) { return ::testing::TempDir() + name; }

std::string readFile(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

int run(const std::string& cmd) { return std::system(cmd.c_str()); }

}  // namespace

TEST(ByteArray, ReadAndWriteWithDefaults) {
  ByteArray a;
  a.writeUTFBytes("hello ");
  a.writeUTFBytes("wörld");
  EXPECT_EQ(a.getLength(), 12u);
  EXPECT_EQ(a.position, 12u);
  a.position = 0;
  ByteArray b;
  a.readBytes(b);
  EXPECT_EQ(b.toString(), "hello wörld");
  EXPECT_EQ(a.bytesAvailable(), 0u);
  ByteArray c;
  c.writeBytes(b, 6);
  EXPECT_EQ(c.toString(), "wörld");
  a.position = 0;
  EXPECT_EQ(a.readUTFBytes(5), "hello");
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
  ASSERT_EQ(run("python3 -c \"import zlib,sys; open(sys.argv[2],'wb').write(zlib.decompress(open(sys.argv[1],'rb').read()))\" " +
                in + " " + out),
            0);
  EXPECT_EQ(readFile(out), original);
}

TEST(ByteArray, UncompressesAStreamMadeByPythonZlib) {
  std::string out = tempPath("ba_py.bin");
  ASSERT_EQ(run("python3 -c \"import zlib,sys; open(sys.argv[1],'wb').write(zlib.compress(('manifest ' * 5000).encode(), 9))\" " + out), 0);
  auto a = ByteArray::fromBytes(std::vector<std::uint8_t>());
  std::string data = readFile(out);
  a->writeUTFBytes(data);
  a->uncompress();
  EXPECT_EQ(a->position, 0u);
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
  b.setLength(b.getLength() - 6);  // truncated
  EXPECT_THROW(b.uncompress(), runtime::Thrown);
}
