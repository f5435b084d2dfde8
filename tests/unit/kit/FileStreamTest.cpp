// File streams: blocking reads and writes, asynchronous writes with their
// progress and errors, and replacement of the whole file at close().
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <vector>

#include "TestFiles.h"
#include "native/Loop.h"
#include "native/TemporaryFile.h"
#include "openfl/events/ErrorEvent.h"
#include "openfl/events/OutputProgressEvent.h"
#include "openfl/filesystem/File.h"
#include "openfl/filesystem/FileStream.h"
#include "runtime/Thrown.h"

using kit::native::Loop;
using openfl::events::EventPtr;
using openfl::events::IOErrorEvent;
using openfl::events::OutputProgressEvent;
using openfl::filesystem::File;
using openfl::filesystem::FileStream;
using openfl::utils::ByteArray;
using testing_support::readText;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Wraps a path in a new File for each use.
std::shared_ptr<File> file(const std::string& path) { return std::make_shared<File>(path); }

// Files in a folder other than our temporary ones.
std::vector<std::string> names(const std::filesystem::path& dir) {
  // Lists every entry, leftover temporary files included, sorted so that it compares equal to an
  // expected list.
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Collects each OutputProgressEvent as a (bytesTotal, bytesPending) pair and the text of each
// IOErrorEvent.
struct Reports {
  std::vector<std::pair<double, double>> progress;  // (total, pending)
  std::vector<std::string> errors;
  void listen(FileStream& s) {
    s.addEventListener(OutputProgressEvent::OUTPUT_PROGRESS, [this](const EventPtr& e) {
      auto p = std::dynamic_pointer_cast<OutputProgressEvent>(e);
      progress.emplace_back(p->bytesTotal, p->bytesPending);
    });
    s.addEventListener(IOErrorEvent::IO_ERROR, [this](const EventPtr& e) {
      errors.push_back(std::dynamic_pointer_cast<IOErrorEvent>(e)->text);
    });
  }
  // Done once an error arrived or the latest progress shows nothing pending; a zero-byte write is
  // expected to give a single (0, 0).
  bool finished() const { return !errors.empty() || (!progress.empty() && progress.back().second == 0); }
};

}  // namespace

TEST(FileStream, WriteThenReadBack) {
  TempDir dir;
  auto target = file(dir / "deep/er/out.bin");
  FileStream w;
  // The folders deep/er do not exist yet; the open is expected to create them.
  w.open(target, "write");
  w.writeUTFBytes("head:");
  // Offset 1 and length 3 of "01234" write "123".
  w.writeBytes(runtime::Bytes(std::vector<std::uint8_t>{'0', '1', '2', '3', '4'}), 1, 3);
  EXPECT_FALSE(target->get_exists());  // not before close
  w.close();
  EXPECT_EQ(readText(dir / "deep/er/out.bin"), "head:123");
  // Only the target is left, with no temporary file beside it.
  EXPECT_EQ(names(dir / "deep/er"), std::vector<std::string>{"out.bin"});

  FileStream r;
  r.open(target, "read");
  // "head:" (5) plus "123" (3) is 8 bytes.
  EXPECT_EQ(r.get_bytesAvailable(), 8u);
  ByteArray buf;
  r.readBytes(buf, 0, 5);
  EXPECT_EQ(r.get_bytesAvailable(), 3u);
  // With no length given, it reads the remaining 3 bytes into buf starting at offset 5.
  r.readBytes(buf, 5);
  EXPECT_EQ(buf.toString(), "head:123");
  // Nothing is left to read, so even 1 byte throws.
  EXPECT_THROW(r.readBytes(buf, 0, 1), runtime::Thrown);
  r.close();

  FileStream missing;
  EXPECT_THROW(missing.open(file(dir / "nope"), "read"), runtime::Thrown);
  // A null File and an empty path are both refused at open.
  EXPECT_THROW(missing.open(nullptr, "write"), runtime::Thrown);
  EXPECT_THROW(missing.open(file(""), "write"), runtime::Thrown);

  // The longest name a folder can hold still gets its temporary file.
  std::string longest(255, 'n');
  FileStream l;
  // The 255-byte name fills the folder's name-length limit, yet the write still succeeds.
  l.open(file(dir / longest), "write");
  l.writeUTFBytes("long");
  l.close();
  EXPECT_EQ(readText(dir / longest), "long");
}

TEST(FileStream, ReadOpensOnlyARegularFileAndNeverWaits) {
  // Something else in a file's place is refused at once: a FIFO would hold
  // an open for reading until some writer comes, for ever.
  TempDir dir;
  writeFile(dir / "file", "text");
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir / "file", dir / "link");
  struct Case {
    const char* name;
    bool opens;
  } cases[] = {{"file", true}, {"link", true}, {"folder", false}, {"fifo", false}, {"missing", false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The open runs on its own thread, so an open that blocks, as on the FIFO, is caught by the
    // timeout instead of hanging the run.
    auto opened = std::async(std::launch::async, [&] {
      FileStream r;
      try {
        r.open(file(dir / c.name), "read");
        // Only a successful open of the 4-byte "text" counts; the link reaches that file too.
        return r.get_bytesAvailable() == 4;
      } catch (const runtime::Thrown&) {
        return false;
      }
    });
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Lets the waiting open go, so that the test ends.
      int writer = ::open((dir / c.name).c_str(), O_WRONLY | O_NONBLOCK);
      opened.wait();
      if (writer >= 0) ::close(writer);
      ADD_FAILURE() << "the open waited";
      continue;
    }
    EXPECT_EQ(opened.get(), c.opens);
  }
}


// A large download waits in a temporary file; writing it whole links that
// file into place. The written file reads the same, the download's bytes
// stay readable, and only the target is left in the folder, also when the
// stream is dropped unclosed.
TEST(FileStream, WholeTemporaryFileBecomesTheWrittenFile) {
  TempDir dir;
  // 3 << 20 is 3 MiB, filled with the low byte of i * 7.
  std::vector<std::uint8_t> bytes(3 << 20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  auto download = [&] {
    std::string error;
    auto temporary = kit::native::TemporaryFile::create(dir.path().string(), error);
    // Creates, fills and maps a temporary file in the test folder, printing the error text if any
    // step fails.
    EXPECT_TRUE(temporary && temporary->append(bytes.data(), bytes.size(), error) && temporary->map(error)) << error;
    // Bytes that view the whole mapped temporary file, as a finished download would hold them.
    return std::make_pair(temporary, runtime::Bytes(runtime::ByteStore::window(temporary, 0, temporary->size())));
  };
  writeFile(dir / "game/big.bin", "old");
  {
    auto [temporary, data] = download();
    FileStream dropped;
    dropped.open(file(dir / "game/big.bin"), "write");
    // The stream goes out of scope without close, so the old "old" must remain and nothing extra
    // may appear.
    dropped.writeBytes(data);
  }
  EXPECT_EQ(readText(dir / "game/big.bin"), "old");
  EXPECT_EQ(names(dir / "game"), std::vector<std::string>{"big.bin"});

  auto [temporary, data] = download();
  FileStream w;
  w.open(file(dir / "game/big.bin"), "write");
  w.writeBytes(data);
  // "tail" follows the whole window; when the temporary file can be linked, the inode check below
  // shows that the target is that same file.
  w.writeUTFBytes("tail");
  w.close();
  std::string written = readText(dir / "game/big.bin");
  ASSERT_EQ(written.size(), bytes.size() + 4);
  EXPECT_EQ(std::memcmp(written.data(), bytes.data(), bytes.size()), 0);
  EXPECT_EQ(written.substr(bytes.size()), "tail");
  // Where the temporary file cannot be linked, only the content and the folder listing are
  // checked.
  if (temporary->linkable()) {
    struct stat linked, own;
    ASSERT_EQ(::stat((dir / "game/big.bin").c_str(), &linked), 0);
    ASSERT_EQ(::fstat(static_cast<int>(temporary->handle()), &own), 0);
    EXPECT_EQ(linked.st_ino, own.st_ino);  // the same file, not a copy
    // The linked file ends with mode 0644.
    EXPECT_EQ(linked.st_mode & 0777, 0644u);
  }
  EXPECT_EQ(names(dir / "game"), std::vector<std::string>{"big.bin"});
  // The download's bytes stay readable after their file became the target.
  EXPECT_EQ(std::memcmp(data.b.data(), bytes.data(), bytes.size()), 0);

  // A part of it, or the same file a second time, is copied as any bytes are.
  FileStream part, again;
  part.open(file(dir / "game/part.bin"), "write");
  // Offset 1, length 10: a slice, written as a copy.
  part.writeBytes(data, 1, 10);
  part.close();
  EXPECT_EQ(readText(dir / "game/part.bin"), std::string(reinterpret_cast<const char*>(bytes.data()) + 1, 10));
  again.open(file(dir / "game/again.bin"), "write");
  again.writeBytes(data);
  again.close();
  // The window covers only the original 3 MiB, so again.bin has no "tail".
  EXPECT_TRUE(readText(dir / "game/again.bin") == written.substr(0, bytes.size()));
}

TEST(FileStream, UnclosedOrFailedWriteKeepsTheOldFile) {
  TempDir dir;
  writeFile(dir / "old.txt", "old content");
  {
    FileStream w;
    w.open(file(dir / "old.txt"), "write");
    w.writeUTFBytes("half");
    // dropped without close(), as when the bytes to write could not be made
  }
  EXPECT_EQ(readText(dir / "old.txt"), "old content");
  {
    FileStream w;
    w.open(file(dir / "new.txt"), "write");
    w.writeUTFBytes("half");
  }
  // An unclosed write to a new name leaves no file behind at all.
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"old.txt"});

  // The rename fails when a folder has taken the file's place meanwhile.
  FileStream w;
  w.open(file(dir / "taken"), "write");
  w.writeUTFBytes("x");
  // writeFile makes "taken" a folder, so the replacement at close cannot take that name and
  // throws.
  writeFile(dir / "taken/inside", "y");
  EXPECT_THROW(w.close(), runtime::Thrown);
  // The failed close leaves no temporary file behind.
  EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"old.txt", "taken"}));
}

TEST(FileStream, AsyncReportsEveryWriteEndingAtZero) {
  TempDir dir;
  struct Case {
    const char* name;
    std::size_t size;
  } cases[] = {{"empty", 0}, {"small", 10}, {"several pieces", 3 * 1024 * 1024 + 5}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = std::make_shared<FileStream>();
    Reports reports;
    reports.listen(*s);
    s->openAsync(file(dir / c.name), "write");
    s->writeBytes(runtime::Bytes(std::vector<std::uint8_t>(c.size, 'q')));
    ASSERT_TRUE(Loop::main().runUntil([&] { return reports.finished(); }, 10000));
    EXPECT_TRUE(reports.errors.empty());
    // Starting above the size lets the first report, which is at most the size, pass the strict
    // less-than check.
    double last = c.size + 1.0;
    for (auto [total, pending] : reports.progress) {
      EXPECT_EQ(total, static_cast<double>(c.size));
      EXPECT_LT(pending, last);  // only ever less left
      last = pending;
    }
    if (c.size == 0) {
      // An empty write still reports once, with (0, 0).
      EXPECT_EQ(reports.progress.size(), 1u);
    }
    s->close();
    // After close, the file holds exactly the bytes written.
    EXPECT_EQ(std::filesystem::file_size(dir / c.name), c.size);
  }
}

TEST(FileStream, AsyncCloseWritesWhatIsPending) {
  TempDir dir;
  auto s = std::make_shared<FileStream>();
  s->openAsync(file(dir / "f"), "write");
  s->writeUTFBytes("one,");
  s->writeUTFBytes("two");
  s->close();
  EXPECT_EQ(readText(dir / "f"), "one,two");
  // Runs the events this stream still has queued on the main loop.
  Loop::main().runPending();
}

TEST(FileStream, AsyncWriteFailureIsReported) {
  TempDir dir;
  writeFile(dir / "big", "old");
  // A file size limit makes the worker's write fail (EFBIG instead of a signal).
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // A 1 MiB soft limit, below the 3 MiB written.
  small.rlim_cur = 1024 * 1024;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto s = std::make_shared<FileStream>();
  Reports reports;
  reports.listen(*s);
  s->openAsync(file(dir / "big"), "write");
  s->writeBytes(runtime::Bytes(std::vector<std::uint8_t>(3 * 1024 * 1024, 'z')));
  bool done = Loop::main().runUntil([&] { return !reports.errors.empty(); }, 10000);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_TRUE(done);
  // The error text names the target's path.
  EXPECT_NE(reports.errors[0].find(dir / "big"), std::string::npos) << reports.errors[0];
  s->close();  // no second report
  Loop::main().runPending();
  EXPECT_EQ(reports.errors.size(), 1u);
  // The old content stays and no temporary file remains.
  EXPECT_EQ(readText(dir / "big"), "old");
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"big"});
}

TEST(FileStream, AsyncRenameFailureIsReportedAtClose) {
  TempDir dir;
  auto s = std::make_shared<FileStream>();
  Reports reports;
  reports.listen(*s);
  s->openAsync(file(dir / "taken"), "write");
  s->writeUTFBytes("x");
  ASSERT_TRUE(Loop::main().runUntil([&] { return reports.finished(); }, 10000));
  // The folder takes the name only after the write finished, so the failure surfaces at close, as
  // exactly one error.
  writeFile(dir / "taken/inside", "y");
  s->close();
  ASSERT_EQ(reports.errors.size(), 1u);
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"taken"});
}

TEST(FileStream, AsyncStreamKeepsItselfAliveWhileWriting) {
  TempDir dir;
  Reports reports;
  {
    auto s = std::make_shared<FileStream>();
    reports.listen(*s);
    s->openAsync(file(dir / "f"), "write");
    s->writeUTFBytes("abc");
  }
  ASSERT_TRUE(Loop::main().runUntil([&] { return reports.finished(); }, 10000));
  EXPECT_EQ(reports.progress.back(), std::make_pair(3.0, 0.0));
}
