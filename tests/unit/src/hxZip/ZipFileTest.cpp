// Archive objects: reading entries, blocking and asynchronous extraction.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StreamedArchives.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestRegistry.h"
#include "hxZip/events/ZipProgressEvent.h"
#include "hxZip/zip/ZipFile.h"
#include "native/FileSystem.h"
#include "native/Loop.h"
#include "native/TemporaryFile.h"
#include "openfl/events/ErrorEvent.h"
#include "runtime/Thrown.h"
#include "runtime/Trace.h"

using hxZip::events::ZipProgressEvent;
using hxZip::zip::ZipFile;
using hxZip::zip::ZipFilePtr;
using kit::native::Loop;
using openfl::events::EventPtr;
using openfl::utils::ByteArray;
using openfl::utils::ByteArrayPtr;
using testing_support::python;
using testing_support::readFile;
using testing_support::readText;
using testing_support::run;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

namespace {

// Reads the whole archive into a heap ByteArray and unpacks it; __unpack throws on bytes it cannot
// read.
ZipFilePtr open(const fs::path& archive) {
  auto zip = std::make_shared<ZipFile>();
  zip->__unpack(ByteArray::fromBytes(readFile(archive)));
  return zip;
}

// What an archive object dispatched, one line per event.
struct Recorder {
  // One text per event: "progressOut" with the entry's path and its total and pending byte counts,
  // "complete", or "ioError" with its text.
  std::vector<std::string> events;
  // `eachFile`: whether it hears of each file too, or only of the end.
  void listen(ZipFile& zip, bool eachFile = true) {
    // Without a progressOut listener the archive is extracted unheard, a case that later tests
    // compare with the heard one.
    if (eachFile)
      zip.addEventListener(ZipProgressEvent::PROGRESS_OUT, [this](const EventPtr& e) {
      auto p = std::dynamic_pointer_cast<ZipProgressEvent>(e);
      // zipObject may be null and then prints as "null"; the counts are cast to long so they print
      // as whole numbers.
      events.push_back("progressOut " + (p->zipObject ? p->zipObject->path : "null") + " " +
                       std::to_string(static_cast<long>(p->bytesTotal)) + " " +
                       std::to_string(static_cast<long>(p->bytesPending)));
    });
    zip.addEventListener("complete", [this](const EventPtr& e) {
      // complete must arrive as a plain event, not as a progress event.
      EXPECT_FALSE(std::dynamic_pointer_cast<hxZip::events::ZipProgressEvent>(e));
      events.push_back("complete");
    });
    zip.addEventListener("ioError", [this](const EventPtr& e) {
      events.push_back("ioError " + std::dynamic_pointer_cast<openfl::events::IOErrorEvent>(e)->text);
    });
  }
  bool ended() const {
    // rfind(text, 0) == 0 is a prefix test, so an ioError with any text ends the extraction just
    // as complete does.
    return !events.empty() && (events.back() == "complete" || events.back().rfind("ioError", 0) == 0);
  }
};

// Runs the main loop until the recorder has ended or 20000 ms have passed; a timeout fails the
// test.
void awaitEnd(const Recorder& r) { ASSERT_TRUE(Loop::main().runUntil([&] { return r.ended(); }, 20000)); }

// Paths relative to root, with folders marked by a trailing slash, sorted so the order in which
// the file system lists them does not matter.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root))
    out.push_back(fs::relative(e.path(), root).string() + (e.is_directory() ? "/" : ""));
  std::sort(out.begin(), out.end());
  return out;
}

// Entry paths in archive order, with duplicates kept.
std::vector<std::string> paths(ZipFile& zip) {
  std::vector<std::string> out;
  for (auto it = zip.get_iterator(); it.hasNext();) out.push_back(it.next()->path);
  return out;
}

// An archive whose deflated entry "bad.txt" has broken DEFLATE data, between
// two good entries.
void makeCorruptArchive(const TempDir& dir) {
  // Bytes 26 to 30 of the local header hold the name and extra field lengths, so the entry's data
  // starts 30 + n + m bytes in; the script overwrites its first four bytes.
  python(dir.path(), R"(import zipfile, struct
with zipfile.ZipFile('corrupt.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('first.txt', b'first' * 100)
    z.writestr('bad.txt', b'bad' * 1000)
    z.writestr('good.txt', b'good' * 100)
data = bytearray(open('corrupt.zip', 'rb').read())
with zipfile.ZipFile('corrupt.zip') as z:
    info = z.getinfo('bad.txt')
n, m = struct.unpack('<HH', data[info.header_offset + 26:info.header_offset + 30])
start = info.header_offset + 30 + n + m
data[start:start + 4] = b'\xff\xff\xff\xff'   # block type 3: invalid
open('corrupt.zip', 'wb').write(bytes(data))
)");
}

// Trace lines caught while captureTrace is the sink; unzipAsyncTracing clears them each time.
std::vector<std::string> gTraces;
void captureTrace(const std::string& line) { gTraces.push_back(line); }

// Extracts an archive asynchronously into `out` with the traces caught in
// gTraces; returns the archive's events.
std::vector<std::string> unzipAsyncTracing(const fs::path& archive, TempDir& out) {
  gTraces.clear();
  // The sink is set only around the extraction and removed afterwards, so traces from outside it
  // are not caught.
  runtime::setTraceSink(captureTrace);
  auto zip = open(archive);
  Recorder r;
  r.listen(*zip);
  zip->unzipTo(out.folder(), true);
  awaitEnd(r);
  runtime::setTraceSink(nullptr);
  return r.events;
}

// Extracts an archive into `out`, asynchronously to its end or blocking;
// returns the archive's events.
std::vector<std::string> extract(const fs::path& archive, const TempDir& out, bool async, bool eachFile = true) {
  auto zip = open(archive);
  Recorder r;
  r.listen(*zip, eachFile);
  // A blocking extraction dispatches no events, so in that case the list stays empty.
  zip->unzipTo(out.folder(), async);
  if (async) awaitEnd(r);
  return r.events;
}

// The archive's bytes in a temporary file, read through a window of it, the
// way a large download arrives.
ByteArrayPtr fileBacked(const std::vector<std::uint8_t>& bytes, const fs::path& folder) {
  std::string error;
  // The temporary file is made in folder, filled with the bytes and mapped. error carries the
  // reason if any step fails, and the test reports it.
  auto file = kit::native::TemporaryFile::create(folder.string(), error);
  EXPECT_TRUE(file && file->append(bytes.data(), bytes.size(), error) && file->map(error)) << error;
  // The ByteArray's store is a window over the whole mapped file, from 0 to its size, rather than
  // a heap copy.
  return ByteArray::fromBytes(runtime::ByteStore::window(file, 0, file->size()));
}

}  // namespace

// Each test registers the classes (a no-op after the first time) and gets its own temporary
// folder, dir.
class ZipFileTest : public ::testing::Test {
protected:
  void SetUp() override { testing_support::registerClassesOnce(); }
  TempDir dir;
};

TEST_F(ZipFileTest, EntriesInArchiveOrderAndByPath) {
  python(dir.path(), R"(import zipfile
with zipfile.ZipFile('a.zip', 'w') as z:
    z.writestr('docs/', b'')
    z.writestr('docs/a.txt', b'first')
    z.writestr('docs/a.txt', b'second')
)");
  auto zip = open(dir / "a.zip");
  EXPECT_EQ(zip->get_length(), 3);
  EXPECT_EQ(paths(*zip), (std::vector<std::string>{"docs/", "docs/a.txt", "docs/a.txt"}));
  // A path given twice maps to its later entry, index 2. Lookup is exact, so "docs" without its
  // slash, or in capitals, finds nothing.
  EXPECT_EQ(zip->getZipObject("docs/a.txt"), zip->__contents[2]);
  EXPECT_EQ(zip->getZipObject("docs/a.txt")->data->toString(), "second");
  EXPECT_EQ(zip->getZipObject("docs/"), zip->__contents[0]);
  EXPECT_FALSE(zip->getZipObject("docs"));
  EXPECT_FALSE(zip->getZipObject("DOCS/"));

  // get_data makes a new ByteArray on each call, over the archive's bytes and at position 0; an
  // empty ZipFile gives an empty one.
  auto d1 = zip->get_data(), d2 = zip->get_data();
  EXPECT_NE(d1, d2);
  EXPECT_EQ(d1->b, d2->b);
  EXPECT_EQ(d1->b, readFile(dir / "a.zip"));
  EXPECT_EQ(d2->position, 0u);
  EXPECT_EQ(ZipFile().get_data()->getLength(), 0u);
}

TEST_F(ZipFileTest, RejectedBytesLeaveNoEntries) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* error;
  } cases[] = {{{}, "Eof"}, {{'M', 'Z', 0x90, 0, 3, 0, 0, 0}, "Invalid Zip Data"}};
  for (auto& c : cases) {
    ZipFile zip;
    auto data = ByteArray::fromBytes(c.bytes);
    try {
      zip.__unpack(data);
      ADD_FAILURE() << "no failure";
    } catch (const runtime::Thrown& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    // After a failure, __data still holds the array that was given, but no entry and no map key is
    // left.
    EXPECT_EQ(zip.__data, data);
    EXPECT_EQ(zip.get_length(), 0);
    EXPECT_TRUE(zip.__contentsMap.empty());
  }
  auto empty = std::make_shared<ZipFile>();
  // These 22 bytes unpack as an archive with no entries: the iterator has no step, and no entry is
  // found, even for the empty path.
  empty->__unpack(ByteArray::fromBytes(std::vector<std::uint8_t>{0x50, 0x4b, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(empty->get_length(), 0);
  EXPECT_FALSE(empty->get_iterator().hasNext());
  EXPECT_FALSE(empty->getZipObject(""));
}

TEST_F(ZipFileTest, BlockingExtractionWritesEverythingWithoutEvents) {
  // Real tool archives: folders with and without their own entry, stored and
  // deflated files, an empty file, a file of exactly two inflate reads.
  writeFile(dir / "in/top.txt", "top");
  writeFile(dir / "in/sub/deep/x.txt", std::string(10000, 'x'));
  writeFile(dir / "in/exact.bin", std::string(2 * 65536, 'e'));
  writeFile(dir / "in/empty", "");
  // The second zip call adds top.txt again with -0, stored, so the archive holds a stored file
  // next to deflated ones.
  run(dir.path(), "cd in && zip -q -r ../tool.zip top.txt sub exact.bin empty && zip -q -0 ../tool.zip -r . -i top.txt");
  python(dir.path(), R"(import zipfile
with zipfile.ZipFile('nodirs.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('only/file/inside.txt', b'inside')
)");
  // unzipTo with no second argument must behave the same as with false.
  for (bool explicitFalse : {false, true}) {
    SCOPED_TRACE(explicitFalse);
    TempDir out;
    // A folder that already exists in the target must not stop the extraction.
    fs::create_directories(out / "sub");  // a folder that exists already
    auto zip = open(dir / "tool.zip");
    Recorder r;
    r.listen(*zip);
    if (explicitFalse)
      zip->unzipTo(out.folder(), false);
    else
      zip->unzipTo(out.folder());
    // A blocking extraction dispatches nothing, not even complete.
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(readText(out / "top.txt"), "top");
    EXPECT_EQ(readText(out / "sub/deep/x.txt"), std::string(10000, 'x'));
    EXPECT_EQ(readText(out / "exact.bin"), std::string(2 * 65536, 'e'));
    EXPECT_EQ(fs::file_size(out / "empty"), 0u);

    // nodirs.zip has no folder entries, so only/ and only/file/ are made from the file's own path.
    open(dir / "nodirs.zip")->unzipTo(out.folder());
    EXPECT_EQ(readText(out / "only/file/inside.txt"), "inside");
  }
}

TEST_F(ZipFileTest, SameEntryTwiceKeepsTheLater) {
  // Python warns when a name is written twice; the warning is silenced here.
  python(dir.path(), R"(import zipfile, warnings
warnings.simplefilter('ignore')
with zipfile.ZipFile('dup.zip', 'w') as z:
    z.writestr('a.txt', b'first')
    z.writestr('a.txt', b'second')
)");
  for (bool async : {false, true}) {
    TempDir out;
    auto zip = open(dir / "dup.zip");
    Recorder r;
    r.listen(*zip);
    zip->unzipTo(out.folder(), async);
    if (async) awaitEnd(r);
    // In both modes, the later entry's bytes are what is left.
    EXPECT_EQ(readText(out / "a.txt"), "second");
  }
}

TEST_F(ZipFileTest, PathsOutsideTheTargetAreNeverWritten) {
  // An absolute path unique to this process, so the check that it was never made cannot meet a
  // file from another run.
  std::string absolute = "/tmp/sns-zip-absolute-" + std::to_string(::getpid());
  python(dir.path(), "import zipfile\n"
                     "with zipfile.ZipFile('evil.zip', 'w') as z:\n"
                     "    for name in ['../x1', 'a/../../x2', '" + absolute + "', '\\\\x3', 'C:x4', 'a/../inside.txt',\n"
                     "                 './dot/../../x5', 'ok/']:\n"
                     "        z.writestr(zipfile.ZipInfo(name), b'payload')\n");
  struct Case {
    const char* path;
    bool skipped;
  } cases[] = {{"../x", true}, {"a/../../x", true}, {"/x", true}, {"\\x", true}, {"C:x", true},
               {"a/../x", false}, {"./a/./../../x", true}, {"a/b/../../x", false}, {"..", true}, {"x/..", false}};
  // An entry is outside when a leading slash or backslash, a drive colon, or a ".." above the
  // target puts it there. "a/../x" and "a/b/../../x" stay inside, and "x/.." is the target itself,
  // not outside.
  for (auto& c : cases) EXPECT_EQ(ZipFile::__isOutsideTarget(c.path), c.skipped) << c.path;

  for (bool async : {false, true}) {
    SCOPED_TRACE(async);
    TempDir base;
    fs::create_directories(base / "t");
    auto zip = open(dir / "evil.zip");
    Recorder r;
    r.listen(*zip);
    zip->unzipTo(base.folder() + "t/", async);
    if (async) awaitEnd(r);
    // Of the eight entries, only a/../inside.txt and ok/ are written; the folder a is left as
    // well. Nothing lands beside t or at the absolute path.
    EXPECT_EQ(tree(base.path()), (std::vector<std::string>{"t/", "t/a/", "t/inside.txt", "t/ok/"}));
    EXPECT_FALSE(fs::exists(absolute));
    if (async) {
      // Skipped entries send nothing.
      EXPECT_EQ(r.events, (std::vector<std::string>{"progressOut a/../inside.txt 7 0", "progressOut ok/ 0 0", "complete"}));
    }
  }
}

TEST_F(ZipFileTest, AsyncEventOrder) {
  python(dir.path(), R"(import zipfile
with zipfile.ZipFile('order.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('d1/', b'')
    z.writestr('d1/d2/', b'')
    z.writestr('empty.txt', b'')
    z.writestr('d1/f.txt', b'f' * 3000)
    z.writestr('d3/', b'')
with zipfile.ZipFile('dirs.zip', 'w') as z:
    z.writestr('a/', b'')
    z.writestr('a/b/', b'')
with zipfile.ZipFile('none.zip', 'w') as z:
    pass
)");
  TempDir out;
  auto zip = open(dir / "order.zip");
  Recorder r;
  r.listen(*zip);
  zip->unzipTo(out.folder(), true);
  // Directories before the first file are done inside the call.
  EXPECT_EQ(r.events, (std::vector<std::string>{"progressOut d1/ 0 0", "progressOut d1/d2/ 0 0"}));
  awaitEnd(r);
  // Each entry reports once, with its uncompressed size (3000 for d1/f.txt) and 0 pending. The
  // folder d3/, which comes after the files, is reported in its turn before complete.
  EXPECT_EQ(r.events, (std::vector<std::string>{"progressOut d1/ 0 0", "progressOut d1/d2/ 0 0",
                                                "progressOut empty.txt 0 0", "progressOut d1/f.txt 3000 0",
                                                "progressOut d3/ 0 0", "complete"}));
  EXPECT_EQ(readText(out / "d1/f.txt"), std::string(3000, 'f'));
  EXPECT_TRUE(fs::is_directory(out / "d3"));

  for (const char* name : {"dirs.zip", "none.zip"}) {
    SCOPED_TRACE(name);
    TempDir o;
    auto z = open(dir / name);
    Recorder rr;
    rr.listen(*z);
    z->unzipTo(o.folder(), true);
    // With no file entry at all, nothing waits for the loop: dirs.zip sends its two folders and
    // complete, and none.zip sends only complete.
    ASSERT_TRUE(rr.ended());  // all before unzipTo returns
    EXPECT_EQ(rr.events.size(), std::string(name) == "dirs.zip" ? 3u : 1u);
  }
}

// Worked: big.bin is 2621440 bytes, 2.5 MiB, stored. After the first 1048576-byte piece, 1572864
// are pending; after the second, 524288; after the last, 0. Only the report at 0 moves on to
// after.txt.
TEST_F(ZipFileTest, AsyncLargeEntryReportsEachPieceAndAdvancesOnlyAtZero) {
  python(dir.path(), R"(import zipfile, os
with zipfile.ZipFile('large.zip', 'w') as z:
    z.writestr('big.bin', os.urandom(2621440))
    z.writestr('after.txt', b'after')
)");
  TempDir out;
  auto zip = open(dir / "large.zip");
  Recorder r;
  r.listen(*zip);
  zip->unzipTo(out.folder(), true);
  awaitEnd(r);
  // The file stream reports pieces of 1 MiB.
  EXPECT_EQ(r.events, (std::vector<std::string>{"progressOut big.bin 2621440 1572864",
                                                "progressOut big.bin 2621440 524288",
                                                "progressOut big.bin 2621440 0", "progressOut after.txt 5 0",
                                                "complete"}));
  EXPECT_EQ(fs::file_size(out / "big.bin"), 2621440u);
}

TEST_F(ZipFileTest, CorruptEntryAsyncTracesAndGoesOn) {
  makeCorruptArchive(dir);
  TempDir out;
  // The damaged entry is traced once, and the extraction still ends with complete.
  EXPECT_EQ(unzipAsyncTracing(dir / "corrupt.zip", out).back(), "complete");
  ASSERT_EQ(gTraces.size(), 1u);
  // The trace names the source file ZipFile.cpp and then the entry, after a comma.
  EXPECT_NE(gTraces[0].find("ZipFile.cpp"), std::string::npos) << gTraces[0];
  EXPECT_NE(gTraces[0].find(",bad.txt"), std::string::npos) << gTraces[0];
  // No file for the damaged entry: a later repair fetches it whole.
  EXPECT_FALSE(fs::exists(out / "bad.txt"));
  // The good entries on either side of the damaged one are whole: first and good, each repeated
  // 100 times.
  std::string first, good;
  for (int i = 0; i < 100; ++i) first += "first", good += "good";
  EXPECT_EQ(readText(out / "first.txt"), first);
  EXPECT_EQ(readText(out / "good.txt"), good);
}

TEST_F(ZipFileTest, WhatTheExtractionLeftIsKnownWhileItsCompleteIsDispatched) {
  makeCorruptArchive(dir);
  auto zip = open(dir / "corrupt.zip");
  // Before any extraction, there is nothing to tell.
  EXPECT_FALSE(zip->__extractedFiles());
  std::shared_ptr<const hxZip::zip::ExtractedFiles> left;
  // __extractedFiles is read from inside the complete listener, the one time it is set.
  zip->addEventListener("complete", [&](const EventPtr&) { left = zip->__extractedFiles(); });
  TempDir out;
  writeFile(out / "older.txt", "an older install's");
  zip->unzipTo(out.folder(), true);
  // Waits up to 20000 ms for the listener to have stored the set.
  ASSERT_TRUE(Loop::main().runUntil([&] { return left != nullptr; }, 20000));
  EXPECT_TRUE(left->contains("first.txt"));
  EXPECT_TRUE(left->contains("good.txt"));
  EXPECT_FALSE(left->contains("bad.txt"));
  EXPECT_FALSE(left->contains("older.txt"));  // there, but not the extraction's to tell
  // Once complete has been dispatched, it is gone again.
  EXPECT_FALSE(zip->__extractedFiles());
}

TEST_F(ZipFileTest, CorruptEntryBlockingFailsAndLeavesNoPartialFile) {
  makeCorruptArchive(dir);
  TempDir out;
  // A file already at keep/bad.txt, to show what a blocking failure does with an older file.
  writeFile(out / "keep/bad.txt", "old");
  struct Case {
    std::string folder;
    bool hadOld;
  } cases[] = {{out.folder(), false}, {out.folder() + "keep/", true}};
  for (auto& c : cases) {
    try {
      // With no second argument unzipTo blocks, and it throws at the damaged entry.
      open(dir / "corrupt.zip")->unzipTo(c.folder);
      ADD_FAILURE() << "no failure";
    } catch (const runtime::Thrown& e) {
      EXPECT_STREQ(e.what(), "Invalid data");
    }
    EXPECT_TRUE(fs::exists(c.folder + "first.txt"));
    EXPECT_FALSE(fs::exists(c.folder + "good.txt"));  // later entries are not written
    // A blocking failure leaves an older bad.txt as it was, and makes none where there was none.
    if (c.hadOld)
      EXPECT_EQ(readText(c.folder + "bad.txt"), "old");
    else
      EXPECT_FALSE(fs::exists(c.folder + "bad.txt"));
  }
  // Nothing else is in the whole target: no partial file, and no good.txt in either folder.
  EXPECT_EQ(tree(out.path()), (std::vector<std::string>{"first.txt", "keep/", "keep/bad.txt", "keep/first.txt"}));
}

TEST_F(ZipFileTest, AsyncWriteFailureEndsWithIOError) {
  python(dir.path(), R"(import zipfile, os
with zipfile.ZipFile('big.zip', 'w') as z:
    z.writestr('small.txt', b's')
    z.writestr('big.bin', os.urandom(2 * 1024 * 1024))
    z.writestr('after.txt', b'a')
)");
  auto zip = open(dir / "big.zip");
  TempDir out;
  Recorder r;
  r.listen(*zip);
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // 512 KiB lets small.txt through and stops big.bin, which is 2 MiB, part way.
  small.rlim_cur = 512 * 1024;
  ::setrlimit(RLIMIT_FSIZE, &small);
  zip->unzipTo(out.folder(), true);
  bool ended = Loop::main().runUntil([&] { return r.ended(); }, 20000);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_TRUE(ended);
  std::string last = r.events.back();
  EXPECT_EQ(last.rfind("ioError Could not extract big.bin: ", 0), 0u) << last;
  // The loop runs for another 200 ms, to show that nothing follows the ioError.
  Loop::main().runUntil([] { return false; }, 200);
  EXPECT_EQ(r.events.back(), last);  // no "complete" afterwards
  // big.bin's partial file is gone, and after.txt is never reached.
  EXPECT_EQ(tree(out.path()), std::vector<std::string>{"small.txt"});
}

// A file entry whose target is a folder cannot be opened. The chain stops
// there without "complete": inside unzipTo for the first file entry, from
// the event loop for a later one. Nothing after it is written.
TEST_F(ZipFileTest, AsyncOpenFailureStopsTheChainWhereItIsMet) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;  // "b" is the entry that meets a folder
    bool fromUnzipTo;
    std::vector<std::string> tree;
  };
  const Case cases[] = {
      {"first file entry", {"b", "c.txt"}, true, {"b/"}},
      {"later file entry", {"a.txt", "b", "c.txt"}, false, {"a.txt", "b/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    std::string script = "import zipfile\nwith zipfile.ZipFile('x.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n";
    // Each entry holds its own name fifty times.
    for (const auto& e : c.entries) script += "    z.writestr('" + e + "', b'" + e + "' * 50)\n";
    python(work.path(), script);
    auto zip = open(work / "x.zip");
    TempDir out;
    // A folder named b in the target, so the entry b cannot be opened as a file.
    fs::create_directories(out / "b");
    Recorder r;
    r.listen(*zip);
    std::string failure;
    // The failure is thrown out of unzipTo for the first file entry, or out of the loop's turn for
    // a later one; either way it is caught here.
    try {
      zip->unzipTo(out.folder(), true);
      Loop::main().runUntil([&] { return r.ended(); }, 20000);
    } catch (const runtime::Thrown& t) {
      failure = t.what();
    }
    EXPECT_EQ(failure.rfind("Could not open file:", 0), 0u) << failure;
    // When thrown inside unzipTo, nothing was dispatched; when thrown from the loop, a.txt's
    // progressOut came first.
    EXPECT_EQ(r.events.empty(), c.fromUnzipTo);
    Loop::main().runUntil([] { return false; }, 200);
    EXPECT_FALSE(r.ended());
    EXPECT_EQ(tree(out.path()), c.tree);
  }
}

TEST_F(ZipFileTest, StreamingWritersArchivesExtractWhole) {
  testing_support::makeStreamedStoredArchives(dir);
  for (const auto& name : testing_support::streamedArchiveNames()) {
    SCOPED_TRACE(name);
    for (bool async : {false, true}) {
      SCOPED_TRACE(async);
      TempDir out;
      auto events = extract(dir / name, out, async);
      auto got = tree(out.path());
      got.erase(std::remove(got.begin(), got.end(), "./"), got.end());  // bsdtar's entry for "."
      EXPECT_EQ(got, (std::vector<std::string>{"a.txt", "empty.txt", "emptydir/", "sub/", "sub/ten.bin"}));
      for (auto& [file, content] : testing_support::streamedArchiveFiles()) EXPECT_EQ(readText(out / file), content);
      // Blocking gives no events; async ends with complete.
      EXPECT_EQ(events.empty() ? "" : events.back(), async ? "complete" : "");
    }
  }
}

TEST_F(ZipFileTest, RecordsAreMadeWhenAskedForAndWhatTheySayIsExtracted) {
  python(dir.path(), R"(import zipfile
with zipfile.ZipFile('r.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('a.txt', b'alpha' * 100)
    z.writestr('b.txt', b'bravo' * 100)
    z.writestr('sub/', b'')
)");
  // Nobody watches the entries one by one: no record is made.
  auto zip = open(dir / "r.zip");
  bool done = false;
  zip->addEventListener("complete", [&](const EventPtr&) { done = true; });
  TempDir out;
  zip->unzipTo(out.folder(), true);
  ASSERT_TRUE(Loop::main().runUntil([&] { return done; }, 20000));
  // Only complete is listened to, so no entry record was made during the extraction.
  for (std::size_t i = 0; i < zip->__contents.size(); ++i) EXPECT_FALSE(zip->__contents.made(i)) << i;
  std::string bravo;
  for (int i = 0; i < 100; ++i) bravo += "bravo";
  EXPECT_EQ(readText(out / "b.txt"), bravo);
  // Once made, the same record from the list, the map and the iterator.
  auto b = zip->getZipObject("b.txt");
  // getZipObject makes the record, and the list and the iterator then hand back that same object.
  EXPECT_EQ(zip->__contents[1], b);
  auto it = zip->get_iterator();
  it.next();
  EXPECT_EQ(it.next(), b);
  // And what it says is what is extracted: its new path and bytes.
  b->path = "renamed.txt";
  b->data = ByteArray::fromBytes(std::vector<std::uint8_t>{'n', 'e', 'w'});
  b->compressed = false;
  // With compressed false and declared cleared, the three new bytes are written as they are, in
  // both modes.
  b->declared.reset();
  TempDir blocking, async;
  zip->unzipTo(blocking.folder());
  Recorder r;
  r.listen(*zip);
  zip->unzipTo(async.folder(), true);
  awaitEnd(r);
  // a.txt is 500 bytes: the five letters of alpha, 100 times.
  EXPECT_EQ(r.events, (std::vector<std::string>{"progressOut a.txt 500 0", "progressOut renamed.txt 3 0",
                                                "progressOut sub/ 0 0", "complete"}));
  for (auto* folder : {&blocking, &async}) {
    EXPECT_EQ(tree(folder->path()), (std::vector<std::string>{"a.txt", "renamed.txt", "sub/"}));
    EXPECT_EQ(readText(*folder / "renamed.txt"), "new");
  }
}

TEST_F(ZipFileTest, SaveAsWritesTheBytesUnchanged) {
  writeFile(dir / "in/a.txt", "abc");
  run(dir.path(), "cd in && zip -q ../a.zip a.txt");
  auto zip = open(dir / "a.zip");
  // saveAs makes the missing copy folder and writes the archive bytes exactly as they were read.
  zip->saveAs(dir / "copy/saved.zip");
  EXPECT_EQ(readFile(dir / "copy/saved.zip"), readFile(dir / "a.zip"));
  // An empty ZipFile throws and leaves no file behind.
  EXPECT_THROW(ZipFile().saveAs(dir / "nothing.zip"), runtime::Thrown);
  EXPECT_FALSE(fs::exists(dir / "nothing.zip"));
}

TEST_F(ZipFileTest, DecompressIgnoresPositionAndTrailingBytes) {
  writeFile(dir / "in/a.txt", std::string(65536 * 3, 'k'));
  run(dir.path(), "cd in && zip -q ../a.zip a.txt");
  auto entry = open(dir / "a.zip")->getZipObject("a.txt");
  ASSERT_TRUE(entry->compressed);
  // The entry's position is set to 5; decompress reads from the start anyway and leaves it at 5.
  entry->data->position = 5;
  auto out = ZipFile::decompress(entry->data);
  EXPECT_EQ(out->toString(), std::string(65536 * 3, 'k'));
  EXPECT_EQ(out->position, 0u);
  EXPECT_EQ(entry->data->position, 5u);

  // __rawUncompress takes a BytesInput directly and leaves its position at 0.
  runtime::zip::BytesInput input{entry->data->b.data(), entry->data->b.size(), 0};
  EXPECT_EQ(ZipFile::__rawUncompress(input)->b.size(), 65536u * 3);
  EXPECT_EQ(input.position, 0u);
}

TEST_F(ZipFileTest, ByName) {
  auto* c = runtime::Type::resolveClass("hxZip.zip.ZipFile");
  ASSERT_TRUE(c);
  // getClassFields lists the two static functions. The instance members are read from c->members,
  // without the static ones, in the order they were registered.
  EXPECT_EQ(runtime::Type::getClassFields(c), (std::vector<std::string>{"decompress", "__rawUncompress"}));
  std::vector<std::string> own;
  for (auto& m : c->members)
    if (!m.isStatic) own.push_back(m.name);
  EXPECT_EQ(own, (std::vector<std::string>{"__data", "__contents", "__contentsMap", "data", "iterator", "length",
                                           "getZipObject", "saveAs", "unzipTo", "__unzipAsync", "__writeObjectAsync",
                                           "__onAsyncWriteProgress", "__writeZipFile", "__writeObject",
                                           "get_iterator", "get_length", "__unpack", "get_data"}));

  writeFile(dir / "in/a.txt", "abc");
  run(dir.path(), "cd in && zip -q ../a.zip a.txt");
  // By name: made with no arguments, unpacked, length and iterator read as properties, and unzipTo
  // called with only a folder, which extracts blocking.
  auto zip = runtime::Type::createInstance(c, {});
  runtime::Reflect::callMethod(zip, "__unpack", {runtime::Dynamic(ByteArray::fromBytes(readFile(dir / "a.zip")))});
  EXPECT_EQ(runtime::Reflect::getProperty(zip, "length"), runtime::Dynamic(1));
  auto it = runtime::Reflect::getProperty(zip, "iterator");
  EXPECT_EQ(runtime::Reflect::callMethod(it, "hasNext", {}), runtime::Dynamic(true));
  auto first = runtime::Reflect::callMethod(it, "next", {});
  EXPECT_EQ(runtime::Reflect::field(first, "path"), runtime::Dynamic("a.txt"));
  EXPECT_EQ(runtime::Reflect::callMethod(it, "hasNext", {}), runtime::Dynamic(false));
  TempDir out;
  runtime::Reflect::callMethod(zip, "unzipTo", {runtime::Dynamic(out.folder())});
  EXPECT_EQ(readText(out / "a.txt"), "abc");
}

TEST_F(ZipFileTest, DamagedEntriesLeaveNoFileAndTheOthersAreWritten) {
  // One archive per damage, made by Python and then altered in the entry's
  // local header (CRC-32 at 14, uncompressed size at 22) or data, or, for
  // one written to a stream, in the data descriptor after the entry's data.
  python(dir.path(), R"(import zipfile, struct, io
class Pipe(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def write(self, b): return self.f.write(b)
def streamed(name, offset, value):
    with open(name, 'wb') as out:
        with zipfile.ZipFile(Pipe(out), 'w', zipfile.ZIP_DEFLATED) as z:
            z.writestr('before.txt', b'before')
            with z.open('bad.bin', 'w') as f: f.write(b'0123456789' * 300)
            z.writestr('after.txt', b'after')
    data = bytearray(open(name, 'rb').read())
    with zipfile.ZipFile(name) as z:
        info = z.getinfo('bad.bin')
    n, extra = struct.unpack('<HH', data[info.header_offset + 26:info.header_offset + 30])
    at = info.header_offset + 30 + n + extra + info.compress_size
    assert data[at:at + 4] == b'PK\x07\x08'
    data[at + offset:at + offset + 4] = struct.pack('<I', value)
    open(name, 'wb').write(bytes(data))
streamed('descriptor-longer.zip', 12, 3256)
streamed('descriptor-shorter.zip', 12, 2999)
streamed('descriptor-crc.zip', 4, 0x12345678)
def make(name, method, damage):
    with zipfile.ZipFile(name, 'w', method) as z:
        z.writestr('before.txt', b'before')
        z.writestr('bad.bin', b'0123456789' * 300)
        z.writestr('after.txt', b'after')
    data = bytearray(open(name, 'rb').read())
    with zipfile.ZipFile(name) as z:
        at = z.getinfo('bad.bin').header_offset
    damage(data, at)
    open(name, 'wb').write(bytes(data))
def field(offset, value):
    def f(data, at): data[at + offset:at + offset + 4] = struct.pack('<I', value)
    return f
def crc(data, at): data[at + 14] ^= 0x01
make('crc-deflated.zip', zipfile.ZIP_DEFLATED, crc)
make('crc-stored.zip', zipfile.ZIP_STORED, crc)
make('longer.zip', zipfile.ZIP_DEFLATED, field(22, 2999))
make('shorter.zip', zipfile.ZIP_DEFLATED, field(22, 3001))
make('stored-longer.zip', zipfile.ZIP_STORED, field(22, 2000))
)");
  // Local header damage: a flipped CRC bit, or a size of 2999 or 3001 for 3000 deflated bytes, or
  // 2000 for stored ones. Descriptor damage: offset 12 is its uncompressed size, set to 3256 or
  // 2999, and offset 4 is its CRC-32.
  struct Case {
    const char* archive;
    const char* error;
  } cases[] = {{"crc-deflated.zip", "CRC-32 mismatch"},   {"crc-stored.zip", "CRC-32 mismatch"},
               {"longer.zip", "Entry size mismatch"},     {"shorter.zip", "Entry size mismatch"},
               {"stored-longer.zip", "Entry size mismatch"},
               {"descriptor-longer.zip", "Entry size mismatch"},
               {"descriptor-shorter.zip", "Entry size mismatch"},
               {"descriptor-crc.zip", "CRC-32 mismatch"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.archive);
    // Over an older install too: the older file goes, so that nothing
    // passes for the entry's file (and a repair fetches it); a link in its
    // place goes, not the file it points at.
    for (std::string older : {"nothing", "a file", "a link"}) {
      SCOPED_TRACE(older);
      TempDir out, elsewhere;
      if (older == "a file") writeFile(out / "bad.bin", "older bytes");
      if (older == "a link") {
        writeFile(elsewhere / "kept.bin", "older bytes");
        fs::create_symlink(elsewhere / "kept.bin", out / "bad.bin");
      }
      // Async: the damaged entry is traced once with its error and name, the older file or link at
      // its path is removed, and the entries around it are written.
      EXPECT_EQ(unzipAsyncTracing(dir / c.archive, out).back(), "complete");
      ASSERT_EQ(gTraces.size(), 1u);
      EXPECT_NE(gTraces[0].find(c.error), std::string::npos) << gTraces[0];
      EXPECT_NE(gTraces[0].find(",bad.bin"), std::string::npos) << gTraces[0];
      EXPECT_EQ(tree(out.path()), (std::vector<std::string>{"after.txt", "before.txt"}));
      EXPECT_EQ(readText(out / "after.txt"), "after");
      if (older == "a link") {
        // Only the link went; the file it pointed at keeps its bytes.
        EXPECT_EQ(readText(elsewhere / "kept.bin"), "older bytes");
      }
    }

    TempDir blocking;
    try {
      // Blocking throws the same error at bad.bin and writes nothing after it.
      open(dir / c.archive)->unzipTo(blocking.folder());
      ADD_FAILURE() << "no failure";
    } catch (const runtime::Thrown& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_EQ(tree(blocking.path()), std::vector<std::string>{"before.txt"});
  }
}

TEST_F(ZipFileTest, FileBackedArchiveReadsWritesAndFailsAsTheHeapOne) {
  makeCorruptArchive(dir);
  python(dir.path(), R"(import zipfile, os
with zipfile.ZipFile('mixed.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('dir/', b'')
    z.writestr('dir/text.txt', b'text ' * 5000)
    z.writestr(zipfile.ZipInfo('dir/raw.bin'), os.urandom(3 << 20))
)");
  auto bytes = readFile(dir / "mixed.zip");
  auto heap = open(dir / "mixed.zip");
  auto zip = std::make_shared<ZipFile>();
  zip->__unpack(fileBacked(bytes, dir.path()));
  ASSERT_EQ(paths(*zip), paths(*heap));
  for (int i = 0; i < zip->get_length(); ++i) {
    // Each entry's bytes are a window onto the mapped file, equal to the heap archive's bytes.
    EXPECT_TRUE(zip->__contents[i]->data->b.windowed());  // a view, not a copy
    EXPECT_EQ(zip->__contents[i]->data->b, heap->__contents[i]->data->b);
    EXPECT_EQ(zip->__contents[i]->size, heap->__contents[i]->size);
  }
  EXPECT_EQ(zip->get_data()->b, bytes);

  // Changing an entry's bytes leaves the archive and the other views alone.
  auto raw = zip->getZipObject("dir/raw.bin");
  std::uint8_t was = raw->data->b[0];
  // Writing into one entry's bytes changes neither the archive's data nor a fresh get_data. The
  // byte is put back before extraction.
  raw->data->b[0] = static_cast<std::uint8_t>(was + 1);
  EXPECT_EQ(zip->__data->b, bytes);
  EXPECT_EQ(zip->get_data()->b, bytes);
  raw->data->b[0] = was;

  TempDir out;
  Recorder r;
  r.listen(*zip);
  zip->unzipTo(out.folder(), true);
  awaitEnd(r);
  EXPECT_EQ(r.events.back(), "complete");
  // The extracted raw.bin matches the entry's bytes once they are restored.
  EXPECT_EQ(readFile(out / "dir/raw.bin"), std::vector<std::uint8_t>(raw->data->b.begin(), raw->data->b.end()));
  EXPECT_EQ(readText(out / "dir/text.txt").size(), 25000u);

  // The same failures as from the heap.
  auto corrupt = readFile(dir / "corrupt.zip");
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;
  } cases[] = {{"truncated", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2), "Eof"},
               {"not an archive", {'M', 'Z', 0x90, 0, 3, 0, 0, 0}, "Invalid Zip Data"},
               {"empty", {}, "Eof"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZipFile z;
    try {
      z.__unpack(fileBacked(c.bytes, dir.path()));
      ADD_FAILURE() << "no failure";
    } catch (const runtime::Thrown& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_EQ(z.get_length(), 0);
  }
  TempDir blocking;
  auto damaged = std::make_shared<ZipFile>();
  damaged->__unpack(fileBacked(corrupt, dir.path()));
  // The damaged file-backed archive throws as the heap one does and leaves only first.txt.
  EXPECT_THROW(damaged->unzipTo(blocking.folder()), runtime::Thrown);
  EXPECT_EQ(tree(blocking.path()), std::vector<std::string>{"first.txt"});
  // Nothing of the temporary files is left in the folder.
  for (auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().rfind(".sns-download-", 0), std::string::npos) << e.path();
}

TEST_F(ZipFileTest, Zip64ArchivesOfInfoZipAndPython) {
  writeFile(dir / "in/a.txt", "hello zip64");
  writeFile(dir / "in/sub/z.bin", std::string(300000, 'z'));
  // Info-ZIP with zip64 forced, to a file and through a pipe (data
  // descriptors with 8-byte sizes); Python with zip64 forced, seekable and
  // not.
  run(dir.path(), "cd in && zip -q -fz -r ../infozip.zip a.txt sub && zip -q -fz -r - a.txt sub | cat > ../piped.zip");
  python(dir.path(), R"(import zipfile, io
class Pipe(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def write(self, b): return self.f.write(b)
def fill(z):
    with z.open('a.txt', 'w', force_zip64=True) as f: f.write(b'hello zip64')
    with z.open('sub/z.bin', 'w', force_zip64=True) as f: f.write(b'z' * 300000)
with zipfile.ZipFile('python.zip', 'w', zipfile.ZIP_DEFLATED) as z: fill(z)
with open('python-stream.zip', 'wb') as out:
    with zipfile.ZipFile(Pipe(out), 'w', zipfile.ZIP_DEFLATED) as z: fill(z)
)");
  // Four archives, each read from the heap and from a file, and each extracted both blocking and
  // async: four extractions per archive.
  for (const char* name : {"infozip.zip", "piped.zip", "python.zip", "python-stream.zip"}) {
    SCOPED_TRACE(name);
    for (bool fileBackedArchive : {false, true}) {
      auto zip = std::make_shared<ZipFile>();
      zip->__unpack(fileBackedArchive ? fileBacked(readFile(dir / name), dir.path())
                                      : ByteArray::fromBytes(readFile(dir / name)));
      // a.txt must be found by its path in every one of these zip64 forms.
      auto a = zip->getZipObject("a.txt");
      ASSERT_TRUE(a);
      for (bool async : {false, true}) {
        TempDir out;
        Recorder r;
        r.listen(*zip);
        zip->unzipTo(out.folder(), async);
        if (async) awaitEnd(r);
        EXPECT_EQ(readText(out / "a.txt"), "hello zip64");
        EXPECT_EQ(readText(out / "sub/z.bin"), std::string(300000, 'z'));
        if (async) {
          EXPECT_EQ(r.events.back(), "complete");
        }
      }
    }
  }
}

TEST_F(ZipFileTest, AnExtractionNobodyHearsFileByFileLeavesWhatAHeardOneLeaves) {
  // Unheard, the files written ahead go into place on threads of their
  // own while the next ones are taken: the same files must come of it, in
  // the same order (a path twice keeps the later), with the same end.
  makeCorruptArchive(dir);
  testing_support::makeStreamedStoredArchives(dir);
  python(dir.path(), R"(import zipfile
with zipfile.ZipFile('many.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    for d in range(4):
        z.writestr(f'd{d}/', b'')
        for i in range(400):
            z.writestr(f'd{d}/f{i}.txt', (f'{d}-{i} ' * (i % 7 + 1)).encode())
    z.writestr('d1/f3.txt', b'again, later')
    z.writestr('late/deep/file.txt', b'its folders made at its turn')
)");
  // many.zip has 1600 files in four folders, then d1/f3.txt written again and late/deep/file.txt,
  // whose folders are made only at its turn. corrupt.zip has a damaged entry between good ones.
  for (std::string name : {"many.zip", "corrupt.zip", "infozip-pipe.zip", "python-stream.zip"}) {
    SCOPED_TRACE(name);
    TempDir heard, unheard;
    auto heardEvents = extract(dir / name, heard, true, true);
    auto unheardEvents = extract(dir / name, unheard, true, false);
    ASSERT_FALSE(heardEvents.empty());
    ASSERT_FALSE(unheardEvents.empty());
    // Both end on the same event, complete or an ioError.
    EXPECT_EQ(unheardEvents.back(), heardEvents.back());
    auto files = tree(heard.path());
    // The trees must match first, then the bytes of each file.
    ASSERT_EQ(tree(unheard.path()), files);
    for (auto& f : files)
      if (!f.ends_with("/")) {
        EXPECT_EQ(readText(unheard / f), readText(heard / f)) << f;
      }
  }
}

TEST_F(ZipFileTest, AFolderMadeBeforeAFilesTurnIsClearedForItHeardOrNot) {
  // In the launcher's own storage, where what stands in a file's way goes:
  // "taken" is written ahead of its turn, while no folder has its name.
  python(dir.path(), R"(import zipfile
with zipfile.ZipFile('folder-first.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(300):
        z.writestr(f'f{i}.txt', b'x' * i)
    z.writestr('taken/inner.txt', b'makes the folder')
    z.writestr('taken', b'a file where the folder was')
    z.writestr('after.txt', b'after it')
)");
  TempDir home;
  std::string root;
  {
    // XDG_DATA_HOME points at the temporary home only inside this block. prefPath is taken there,
    // under a name unique to this process.
    testing_support::ScopedEnvironment dataHome("XDG_DATA_HOME", home.path().string());
    root = kit::native::FileSystem::prefPath("Orlune", "ZipFileTest-" + std::to_string(::getpid()));
  }
  for (bool eachFile : {true, false}) {
    SCOPED_TRACE(eachFile);
    // The heard and unheard extractions each get their own folder under it.
    std::string out = root + (eachFile ? "heard/" : "unheard/");
    auto zip = open(dir / "folder-first.zip");
    Recorder r;
    r.listen(*zip, eachFile);
    zip->unzipTo(out, true);
    awaitEnd(r);
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.back(), "complete");
    // taken/inner.txt made a folder named taken first; in both modes the later entry taken
    // replaces it with a file.
    EXPECT_EQ(readText(fs::path(out) / "taken"), "a file where the folder was");
    EXPECT_EQ(readText(fs::path(out) / "after.txt"), "after it");
  }
}
