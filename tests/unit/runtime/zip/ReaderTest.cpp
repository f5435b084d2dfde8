// The zip reader over archives made by Info-ZIP zip and Python's zipfile,
// and over hand-made bytes for the faults.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "StreamedArchives.h"
#include "ZipBytes.h"
#include "TestFiles.h"
#include "runtime/Thrown.h"
#include "runtime/zip/Reader.h"

using runtime::zip::Entry;
using runtime::zip::Reader;
using testing_support::readFile;
using testing_support::run;
using testing_support::TempDir;
using testing_support::endOfCentralDirectory;
using testing_support::localEntry;
using testing_support::writeFile;

namespace {

// Reads a whole archive file from the temporary directory into memory and parses every entry.
std::vector<Entry> readArchive(const TempDir& dir, const std::string& name) {
  return Reader::read(readFile(dir / name));
}

// Stored or already-inflated entry content as text; an entry without data reads as empty.
std::string text(const Entry& e) { return e.data ? e.data->toString() : std::string(); }

std::string inflated(const Entry& e) {
  // Independent of our inflater: zlib's raw mode through Python would do
  // too, but uncompress with a header is what zlib offers directly.
  z_stream zs{};
  // Window bits of -15 select raw DEFLATE, matching entry data that has no zlib header, and the
  // buffer is sized from the entry's uncompressed size so one Z_FINISH call must reach the stream
  // end.
  inflateInit2(&zs, -15);
  std::string out(static_cast<std::size_t>(e.fileSize), '\0');
  zs.next_in = e.data->b.data();
  zs.avail_in = static_cast<uInt>(e.data->b.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = ::inflate(&zs, Z_FINISH);
  inflateEnd(&zs);
  EXPECT_EQ(rc, Z_STREAM_END);
  return out;
}

// Returns the message of the Thrown that Reader::read raises, or a marker when the bytes parse, so
// fault tables can compare text.
std::string thrownText(const std::vector<std::uint8_t>& bytes) {
  try {
    Reader::read(bytes);
  } catch (const runtime::Thrown& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

}  // namespace

TEST(ZipReader, InfoZipStoredDeflatedAndDirectories) {
  TempDir dir;
  writeFile(dir / "in/a.txt", "hello");
  writeFile(dir / "in/sub/b.txt", std::string(5000, 'b'));
  // zip -0 stores without compression; the second archive deflates a.txt and recurses into sub,
  // which adds a directory entry before its file.
  run(dir.path(), "cd in && zip -q -0 ../stored.zip a.txt && zip -q -r ../deflated.zip a.txt sub");

  auto stored = readArchive(dir, "stored.zip");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].fileName, "a.txt");
  EXPECT_FALSE(stored[0].compressed);
  EXPECT_EQ(text(stored[0]), "hello");
  EXPECT_EQ(stored[0].dataSize, 5);
  EXPECT_EQ(stored[0].fileSize, 5);
  // crc32 is kept as a signed 32-bit value, so zlib's unsigned result is cast before comparing.
  EXPECT_EQ(stored[0].crc32, static_cast<std::int32_t>(::crc32(0, reinterpret_cast<const Bytef*>("hello"), 5)));

  auto deflated = readArchive(dir, "deflated.zip");
  ASSERT_EQ(deflated.size(), 3u);
  EXPECT_EQ(deflated[0].fileName, "a.txt");
  // Directory entries keep their trailing slash and carry no data.
  EXPECT_EQ(deflated[1].fileName, "sub/");
  EXPECT_EQ(deflated[1].dataSize, 0);
  EXPECT_EQ(deflated[2].fileName, "sub/b.txt");
  EXPECT_TRUE(deflated[2].compressed);
  EXPECT_EQ(deflated[2].fileSize, 5000);
  EXPECT_LT(deflated[2].dataSize, 5000);
  // For a compressed entry, data holds exactly dataSize bytes of raw DEFLATE, which inflated
  // decodes with zlib.
  EXPECT_EQ(static_cast<std::size_t>(deflated[2].dataSize), deflated[2].data->b.size());
  EXPECT_EQ(inflated(deflated[2]), std::string(5000, 'b'));
}

TEST(ZipReader, DataDescriptorEntriesArriveInflated) {
  TempDir dir;
  writeFile(dir / "in/a.txt", std::string(70000, 'x') + "end");
  writeFile(dir / "in/b.txt", "second");
  // -fd forces data descriptors; zip writing to a pipe has to use them.
  run(dir.path(), "cd in && zip -q -fd ../fd.zip a.txt b.txt && zip -q - a.txt b.txt | cat > ../streamed.zip");
  for (const char* name : {"fd.zip", "streamed.zip"}) {
    SCOPED_TRACE(name);
    auto entries = readArchive(dir, name);
    ASSERT_EQ(entries.size(), 2u);
    // With a data descriptor the reader inflates the entry itself, so it comes back uncompressed
    // with both sizes equal to the 70003 text bytes.
    EXPECT_FALSE(entries[0].compressed);
    EXPECT_EQ(text(entries[0]), std::string(70000, 'x') + "end");
    EXPECT_EQ(entries[0].dataSize, 70003);
    EXPECT_EQ(entries[0].fileSize, 70003);
    auto expected = ::crc32(0, entries[0].data->b.data(), static_cast<uInt>(entries[0].data->b.size()));
    EXPECT_EQ(entries[0].crc32, static_cast<std::int32_t>(expected));
    EXPECT_EQ(entries[1].fileName, "b.txt");
    EXPECT_EQ(text(entries[1]), "second");
    // Cut anywhere before the central directory, inside the DEFLATE data or
    // the descriptor, the archive ends early: the same failure every time.
    auto bytes = readFile(dir / name);
    // The end record is taken as the last 22 bytes, its size with no archive comment, and its
    // bytes 16 to 19 hold the central directory's offset little-endian; the top byte is widened
    // before shifting so the shift cannot overflow an int.
    const std::uint8_t* end = bytes.data() + bytes.size() - 22;
    std::size_t central = end[16] | end[17] << 8 | end[18] << 16 | static_cast<std::size_t>(end[19]) << 24;
    // Every prefix that stops before the central directory's fourth byte must fail with Eof, never
    // with another error or a partial result.
    for (std::size_t cut = 0; cut < central + 4; ++cut)
      ASSERT_EQ(thrownText({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)}), "Eof") << cut;
  }
}

namespace {

std::uint32_t crcOf(const std::string& s) {
  return static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

}  // namespace

TEST(ZipReader, StoredEntriesSizedAfterTheirDataByStreamingWriters) {
  TempDir dir;
  testing_support::makeStreamedStoredArchives(dir);
  for (const auto& name : testing_support::streamedArchiveNames()) {
    SCOPED_TRACE(name);
    auto entries = readArchive(dir, name);
    int sizedAfter = 0, files = 0;
    for (auto& e : entries) {
      // Directory entries end in a slash and have no file content to compare.
      if (e.fileName.back() == '/') continue;
      SCOPED_TRACE(e.fileName);
      ++files;
      auto want = testing_support::streamedArchiveFiles().at(e.fileName);
      EXPECT_EQ(e.compressed ? inflated(e) : text(e), want);
      EXPECT_EQ(e.fileSize, static_cast<std::int32_t>(want.size()));
      EXPECT_EQ(e.crc32, static_cast<std::int32_t>(crcOf(want)));
      // Counting the uncompressed entries shows that each archive really contains entries sized
      // after their data.
      if (!e.compressed) ++sizedAfter;
    }
    EXPECT_EQ(files, 3);
    EXPECT_GT(sizedAfter, 0);
    // Cut anywhere before the end of its end record (bsdtar pads the
    // archive with zeros after it), the archive ends before the records
    // that size its stored entries: the same failure every time.
    auto bytes = readFile(dir / name);
    // Searches back from the last possible position for the end record's four-byte signature,
    // since padding after it means it need not sit in the final 22 bytes.
    std::size_t endRecord = bytes.size() - 22;
    while (endRecord > 0 && !(bytes[endRecord] == 0x50 && bytes[endRecord + 1] == 0x4b && bytes[endRecord + 2] == 5 &&
                              bytes[endRecord + 3] == 6))
      --endRecord;
    // Each prefix shorter than the full end record must fail with Eof.
    for (std::size_t cut = 0; cut < endRecord + 22; ++cut)
      ASSERT_EQ(thrownText({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)}), "Eof") << cut;
  }
}

TEST(ZipReader, StoredEntrySizedAfterItsDataNeedsItsCentralRecord) {
  TempDir dir;
  testing_support::makeStreamedStoredArchives(dir);
  auto bytes = readFile(dir / "python-stream.zip");
  // This archive has no comment, so its end record is the last 22 bytes.
  const std::size_t endRecord = bytes.size() - 22;
  const std::size_t central = bytes[endRecord + 16] | bytes[endRecord + 17] << 8 | bytes[endRecord + 18] << 16 |
                              static_cast<std::size_t>(bytes[endRecord + 19]) << 24;
  // Copies the archive and overwrites bytes at one offset, leaving the original intact for the
  // other cases.
  auto altered = [&](std::size_t at, std::vector<std::uint8_t> value) {
    auto b = bytes;
    std::copy(value.begin(), value.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  // The first central record is a.txt's: its method (10), its compressed
  // size (20) and its local header's offset (42); the end record gives the
  // central directory's offset (16).
  // An archive comment that is an end record itself (of no entries).
  auto commented = bytes;
  // Sets the comment length's low byte to 22 and appends 22 bytes shaped as an end record of no
  // entries; the case expects the archive still to parse without error.
  commented[bytes.size() - 2] = 22;
  for (int c : {0x50, 0x4b, 5, 6}) commented.push_back(static_cast<std::uint8_t>(c));
  commented.resize(commented.size() + 18, 0);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* result;
  } cases[] = {
      {"as written", bytes, "(nothing thrown)"},
      {"a comment that is an end record", commented, "(nothing thrown)"},
      {"record deflated", altered(central + 10, {8, 0}), "Invalid Zip Data"},
      {"record of another offset", altered(central + 42, {1, 0, 0, 0}), "Invalid Zip Data"},
      {"size past the input", altered(central + 20, {0xff, 0xff, 0xff, 0x7f}), "Eof"},
      {"central directory past the input", altered(endRecord + 16, {0xff, 0xff, 0xff, 0x7f}), "Invalid Zip Data"},
  };
  // Changing the central record's method, or pointing it at another local header, makes the two
  // records disagree and gives Invalid Zip Data. A size reaching past the input gives Eof, but a
  // central directory offset past the input gives Invalid Zip Data, not Eof.
  for (auto& c : cases) EXPECT_EQ(thrownText(c.bytes), c.result) << c.name;
}

TEST(ZipReader, PythonZipfileStoredDeflatedAndUtf8Names) {
  TempDir dir;
  run(dir.path(),
      "python3 -c \"import zipfile\n"
      "with zipfile.ZipFile('p.zip', 'w') as z:\n"
      "  z.writestr(zipfile.ZipInfo('stored.bin', (2021, 3, 4, 5, 6, 8)), b'abc', zipfile.ZIP_STORED)\n"
      "  z.writestr('deflated.txt', b'zz' * 1000, zipfile.ZIP_DEFLATED)\n"
      "  z.writestr('d\\u00e9j\\u00e0/\\u65e5\\u672c.txt', b'utf8', zipfile.ZIP_STORED)\n\"");
  auto e = readArchive(dir, "p.zip");
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].fileName, "stored.bin");
  // The timestamp given to Python comes back formatted to the second, and this ASCII-named entry
  // has no extra fields.
  EXPECT_EQ(e[0].fileTime.toString(), "2021-03-04 05:06:08");
  EXPECT_TRUE(e[0].extraFields.empty());
  EXPECT_TRUE(e[1].compressed);
  EXPECT_EQ(inflated(e[1]), std::string(2000, 'z'));
  // The non-ASCII name is returned as its raw UTF-8 bytes, and its one extra field is classified
  // as the Utf8 kind.
  EXPECT_EQ(e[2].fileName, "d\xc3\xa9j\xc3\xa0/\xe6\x97\xa5\xe6\x9c\xac.txt");
  ASSERT_EQ(e[2].extraFields.size(), 1u);
  EXPECT_EQ(e[2].extraFields[0].kind, runtime::zip::ExtraField::Kind::Utf8);
}

TEST(ZipReader, ExtraFieldRecordsAreRead) {
  // The extra field holds two records, each a 2-byte little-endian tag and a 2-byte length
  // followed by that many bytes: tag 0x5455 with the two bytes aa bb, then tag 1 with none.
  auto bytes = localEntry("x", 0, "data", {0x55, 0x54, 0x02, 0x00, 0xaa, 0xbb, 0x01, 0x00, 0x00, 0x00});
  auto end = endOfCentralDirectory();
  bytes.insert(bytes.end(), end.begin(), end.end());
  auto e = Reader::read(bytes);
  ASSERT_EQ(e.size(), 1u);
  ASSERT_EQ(e[0].extraFields.size(), 2u);
  EXPECT_EQ(e[0].extraFields[0].tag, 0x5455);
  EXPECT_EQ(e[0].extraFields[0].data->b, (std::vector<std::uint8_t>{0xaa, 0xbb}));
  EXPECT_EQ(e[0].extraFields[1].tag, 1);
  EXPECT_EQ(e[0].extraFields[1].data->b.size(), 0u);
  EXPECT_EQ(text(e[0]), "data");
}

TEST(ZipReader, EmptyArchiveHasNoEntries) {
  // An end record alone, with no local entries, parses to an empty list.
  EXPECT_TRUE(Reader::read(endOfCentralDirectory()).empty());
}

TEST(ZipReader, Faults) {
  auto withEnd = [](std::vector<std::uint8_t> b) {
    auto end = endOfCentralDirectory();
    b.insert(b.end(), end.begin(), end.end());
    return b;
  };
  auto truncated = withEnd(localEntry("a.txt", 0, "hello"));
  // Drops the 22-byte end record and the last two bytes of "hello", so the input ends inside the
  // entry's data.
  truncated.resize(truncated.size() - 22 - 2);
  auto stub = withEnd(localEntry("a.txt", 0, "hello"));
  // With four bytes in front, the input no longer starts with a local header, and the reader
  // rejects it as Invalid Zip Data.
  stub.insert(stub.begin(), {'M', 'Z', 0, 0});
  // A bit-3 entry whose DEFLATE data is garbage: the inflater's failure.
  auto corrupt = withEnd(localEntry("a.txt", 8, "\xff\xff\xff\xff", {}, 1 << 3));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;
  } cases[] = {
      {"empty input", {}, "Eof"},
      {"executable stub in front", stub, "Invalid Zip Data"},
      {"method 12", withEnd(localEntry("a", 12, "x")), "Unsupported compression 12"},
      {"method 14", withEnd(localEntry("a", 14, "x")), "Unsupported compression 14"},
      {"extra field shorter than a record head", withEnd(localEntry("a", 0, "x", {1, 0, 0})), "Invalid extra fields data"},
      {"extra record longer than the field", withEnd(localEntry("a", 0, "x", {1, 0, 9, 0, 0, 0})), "Invalid extra fields data"},
      {"record reaching past the field by its head", withEnd(localEntry("a", 0, "xyzw", {1, 0, 2, 0})), "Invalid extra fields data"},
      {"ends inside the data", truncated, "Eof"},
      {"corrupt deflate with descriptor", corrupt, "Invalid data"},
  };
  // Methods other than stored and deflated are refused with their number in the message. Among the
  // extra-field cases, three bytes cannot hold a record's 4-byte head, a record claiming 9 bytes
  // has only 2 behind it, and a record claiming 2 bytes ends the field right after its head.
  for (auto& c : cases) EXPECT_EQ(thrownText(c.bytes), c.error) << c.name;
}
