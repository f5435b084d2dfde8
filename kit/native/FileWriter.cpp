#include "native/FileWriter.h"

#include <atomic>
#include <deque>
#include <shared_mutex>
#include <utility>
#include <thread>

#include "native/FileSystem.h"
#include "native/Loop.h"
#include "native/TemporaryFile.h"
#include "native/TemporaryJournal.h"
#include "runtime/Thrown.h"

namespace kit::native {

namespace {

// Progress is reported after each piece of this size.
constexpr std::size_t PIECE = 1 << 20;

}  // namespace

// The kit's file worker: one thread that runs every asynchronous write in the
// order it was queued. It lives for the whole process and is never joined.
class FileWorker {
public:
  static FileWorker& get() {
    static FileWorker* worker = new FileWorker;
    return *worker;
  }

  struct Job {
    std::shared_ptr<FileWriter> writer;
    const std::uint8_t* data;
    std::size_t size;
    std::shared_ptr<const void> owner;  // holds `data`
    std::shared_ptr<void> keepAlive;
    FileWriter::Source source;  // instead of `data` when set
    bool counted = true;        // the source's length was announced
  };

  void push(Job job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

private:
  FileWorker() { std::thread([this] { run(); }).detach(); }

  void run() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      if (job.source)
        job.writer->runSourceJob(job.source, job.counted);
      else
        job.writer->runJob(job.data, job.size);
      job.source = nullptr;
      job.owner.reset();
      // Whatever the job kept alive belongs to the main thread's world, so it
      // is let go there; handed over before the job counts as done, so that
      // nothing of it reaches the loop once a waiter has gone on (and perhaps
      // ended the process).
      if (job.keepAlive) Loop::main().post([keep = std::move(job.keepAlive)] {});
      {
        std::lock_guard lock(job.writer->mutex_);
        --job.writer->queued_;
      }
      job.writer->idle_.notify_all();
      job.writer.reset();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
};

namespace {

// The longest part of the target's name that a temporary file's name holds,
// in bytes: the whole stays within every system's limit of a name.
constexpr std::size_t NAME_PART_MAX = 200;

// The first `max` bytes of a UTF-8 name at most, never part of a character:
// the Windows file layer refuses a name that is not valid UTF-8.
std::string cutAtCharacter(const std::string& name, std::size_t max) {
  if (name.size() <= max) return name;
  std::size_t end = max;
  // Back over the continuation bytes (10xxxxxx) of the character cut through.
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// A new name for a temporary file of `name`: the prefix with this run's
// mark (TemporaryJournal), a number of its own, then the target's name
// shortened so that the whole still fits.
std::string temporaryName(const std::string& name) {
  static std::atomic<unsigned long long> made{0};
  return TemporaryJournal::ownPrefix() + std::to_string(++made) + "-" + cutAtCharacter(name, NAME_PART_MAX);
}

// Makes a new temporary file for `name` in the folder.
FileHandle createTemporary(const Folder& folder, const std::string& name, std::string& tempName,
                           std::string& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = temporaryName(name);
    bool taken = false;
    FileHandle fd = folder.createFile(tempName, taken, error);
    if (fd != NO_FILE || !taken) return fd;
  }
  return NO_FILE;
}

}  // namespace

std::shared_ptr<FileWriter> FileWriter::open(const std::string& path, bool makeFolders) {
  std::string dir = FileSystem::parentOf(path);
  // A writer made ahead of its turn changes nothing on disk (no folder made,
  // no obstacle removed), and a removal waits until it has its file.
  std::shared_lock<std::shared_mutex> ahead;
  if (!makeFolders) ahead = std::shared_lock(FileSystem::clearingLock());
  std::string error;
  for (int attempt = 0;; ++attempt) {
    Folder folder = FileSystem::openFolder(dir.empty() ? "." : dir, makeFolders, &error);
    if (!folder.isOpen()) throw runtime::Thrown("Could not create directory:" + dir + " (" + error + ")");
    std::shared_ptr<FileWriter> w(new FileWriter(path));
    w->folder_ = std::move(folder);
    w->name_ = path.substr(dir.size());
    w->clearings_ = FileSystem::clearings();
    w->folderMakings_ = FileSystem::folderMakings();
    Folder::Kind kind = w->checkTarget(makeFolders);
    if (kind == Folder::Kind::link) w->followLink();
    // A new file is written without a name where the system allows it: it
    // gets its own name whole at commit, and nothing is ever left behind.
    if (kind == Folder::Kind::missing) {
      FileHandle fd = w->folder_.createUnnamedFile(error);
      if (fd != NO_FILE) {
        w->fd_ = fd;
        w->unnamed_ = true;
        return w;
      }
    }
    w->mark_ = TemporaryJournal::note(w->folder_.path());
    FileHandle fd = createTemporary(w->folder_, w->name_, w->tempName_, error);
    if (fd != NO_FILE) {
      w->fd_ = fd;
      return w;
    }
    w->tempName_.clear();
    if (attempt > 0) break;
    // A folder kept open may have been removed since: once more from its path.
    FileSystem::forgetFolder(dir.empty() ? "." : dir);
    FileSystem::forgetFolder(w->folder_.path());
  }
  throw runtime::Thrown("Could not open file:" + path + " (" + error + ")");
}

Folder::Kind FileWriter::checkTarget(bool clear) {
  // The temporary file goes with the writer.
  if (name_.empty()) throw runtime::Thrown("Could not open file:" + path_ + " (a directory)");
  Folder::Kind kind = folder_.kindOf(name_);
  if (kind != Folder::Kind::folder) return kind;
  if (!clear || FileSystem::storageFolderOf(path_).empty())
    throw runtime::Thrown("Could not open file:" + path_ + " (a directory)");
  // The application's own folder in a file's place: it goes, with all it holds.
  std::string error;
  if (!FileSystem::clearObstacle(folder_, name_, &error))
    throw runtime::Thrown("Could not open file:" + path_ + " (" + error + ")");
  return Folder::Kind::missing;
}

void FileWriter::followLink() {
  // A link to a file, which only the player can have made (a big file moved
  // to another disk): that file is replaced in its own folder, and the link
  // stays as it was. A link to anything else is itself replaced by the file.
  std::string target = folder_.linkTarget(name_);
  if (target.empty()) return;
  std::string dir = FileSystem::parentOf(target);
  Folder there = FileSystem::openFolder(dir, false);
  if (!there.isOpen()) return;
  folder_ = std::move(there);
  name_ = target.substr(dir.size());
}

FileWriter::~FileWriter() {
  if (!done_) dropTemporary();
}

void FileWriter::dropTemporary() {
  std::string ignored;
  if (fd_ != NO_FILE) closeFile(fd_, ignored);
  fd_ = NO_FILE;
  if (!tempName_.empty()) folder_.removeFile(tempName_, ignored);
  tempName_.clear();
  mark_.release();
}

void FileWriter::write(const std::uint8_t* data, std::size_t n) {
  std::string error;
  if (done_ || fd_ == NO_FILE) throw runtime::Thrown("Could not write file:" + path_ + " (stream closed)");
  if (!writeAll(fd_, data, n, error)) {
    abandon();
    throw runtime::Thrown("Could not write file:" + path_ + " (" + error + ")");
  }
  total_ += static_cast<double>(n);
  written_ += static_cast<double>(n);
}

bool FileWriter::adopt(const TemporaryFile& file) {
  {
    std::lock_guard lock(mutex_);
    if (done_ || fd_ == NO_FILE || queued_ > 0 || total_ > 0) return false;
  }
  if (!file.linkable()) return false;
  // The linked file has a temporary name in the writer's folder, which the
  // journal names.
  auto mark = unnamed_ ? TemporaryJournal::note(folder_.path()) : std::move(mark_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string linked = temporaryName(name_);
    bool taken = false;
    FileHandle fd = folder_.linkFile(file.handle(), linked, taken);
    if (fd == NO_FILE) {
      if (taken) continue;
      break;
    }
    // The empty file gives way to the linked one.
    dropTemporary();
    mark_ = std::move(mark);
    unnamed_ = false;
    fd_ = fd;
    tempName_ = linked;
    total_ = written_ = static_cast<double>(file.written());
    return true;
  }
  if (!unnamed_) mark_ = std::move(mark);
  return false;
}

bool FileWriter::nameUnnamed(std::string& error) {
  bool taken = false;
  if (folder_.giveName(fd_, name_, taken, error)) return true;
  if (!taken) return false;
  // Something has come to have the name since the writer was opened: the
  // file takes it the way a temporary file does, by a rename over it.
  mark_ = TemporaryJournal::note(folder_.path());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string linked = temporaryName(name_);
    if (folder_.giveName(fd_, linked, taken, error)) {
      tempName_ = linked;
      unnamed_ = false;
      return folder_.replace(tempName_, name_, error);
    }
    if (!taken) break;
  }
  return false;
}

void FileWriter::setCallbacks(ProgressFn progress, ErrorFn error) {
  std::lock_guard reports(reportMutex_);
  {
    std::lock_guard lock(mutex_);
    progress_ = std::move(progress);
    errorFn_ = std::move(error);
  }
  listening_ = true;
  if (progress_)
    for (auto& [total, pending] : heldProgress_) progress_(total, pending);
  heldProgress_.clear();
  if (!heldError_.empty() && errorFn_) errorFn_(heldError_);
  heldError_.clear();
}

void FileWriter::report(double total, double pending) {
  std::lock_guard reports(reportMutex_);
  if (!listening_)
    heldProgress_.emplace_back(total, pending);
  else if (progress_)
    progress_(total, pending);
}

void FileWriter::reportError(const std::string& message) {
  std::lock_guard reports(reportMutex_);
  if (!listening_)
    heldError_ = message;
  else if (errorFn_)
    errorFn_(message);
}

void FileWriter::writeAsync(std::vector<std::uint8_t> bytes, std::shared_ptr<void> keepAlive) {
  auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  writeAsync(owned->data(), owned->size(), owned, std::move(keepAlive));
}

void FileWriter::writeAsync(const std::uint8_t* data, std::size_t n, std::shared_ptr<const void> owner,
                            std::shared_ptr<void> keepAlive) {
  {
    std::lock_guard lock(mutex_);
    ++queued_;
    total_ += static_cast<double>(n);
  }
  FileWorker::get().push({shared_from_this(), data, n, std::move(owner), std::move(keepAlive), nullptr, true});
}

void FileWriter::runJob(const std::uint8_t* data, std::size_t size) {
  ProgressFn progress;
  ErrorFn onError;
  {
    std::lock_guard lock(mutex_);
    if (failed_) return;  // one report per failure; later writes are moot
    progress = progress_;
    onError = errorFn_;
  }
  std::size_t at = 0;
  do {
    std::size_t n = std::min(PIECE, size - at);
    std::string error;
    bool ok = writeAll(fd_, data + at, n, error);
    double total, pending;
    {
      std::lock_guard lock(mutex_);
      if (!ok) {
        failed_ = true;
        error_ = "Could not write file:" + path_ + " (" + error + ")";
      } else {
        written_ += static_cast<double>(n);
      }
      total = total_;
      pending = total_ - written_;
    }
    if (!ok) {
      // Gone before anyone hears of the failure (a message box, an exit).
      dropTemporary();
      if (onError) onError(error_);
      return;
    }
    if (progress) progress(total, pending);
    at += n;
  } while (at < size);
}

namespace {
// One piece buffer per thread, used again for every source: a fresh buffer
// per entry would cost its page faults each time.
std::uint8_t* pieceBuffer() {
  thread_local std::vector<std::uint8_t> buffer(PIECE);
  return buffer.data();
}
}  // namespace

void FileWriter::writeAsyncFrom(Source source, std::optional<std::size_t> expected, std::shared_ptr<void> keepAlive) {
  {
    std::lock_guard lock(mutex_);
    ++queued_;
    if (expected) total_ += static_cast<double>(*expected);
  }
  FileWorker::get().push(
      {shared_from_this(), nullptr, 0, nullptr, std::move(keepAlive), std::move(source), expected.has_value()});
}

void FileWriter::writeHereFrom(const Source& source, std::optional<std::size_t> expected) {
  beginHere(expected);
  runSourceJob(source, expected.has_value());
  endHere();
}

void FileWriter::beginHere(std::optional<std::size_t> expected) {
  std::lock_guard lock(mutex_);
  ++queued_;
  if (expected) total_ += static_cast<double>(*expected);
}

void FileWriter::endHere() {
  {
    std::lock_guard lock(mutex_);
    --queued_;
  }
  idle_.notify_all();
}

void FileWriter::writeFrom(const Source& source) {
  std::uint8_t* buffer = pieceBuffer();
  for (;;) {
    const std::uint8_t* piece = nullptr;
    std::size_t n = source(buffer, PIECE, piece);
    if (n == 0) return;
    write(piece, n);
  }
}

std::string FileWriter::sourceError() const {
  std::lock_guard lock(mutex_);
  return sourceError_;
}

void FileWriter::runSourceJob(const Source& source, bool counted) {
  {
    std::lock_guard lock(mutex_);
    if (failed_) return;
  }
  std::uint8_t* buffer = pieceBuffer();
  for (;;) {
    const std::uint8_t* piece = nullptr;
    std::size_t n = 0;
    std::string sourceError;
    try {
      n = source(buffer, PIECE, piece);
    } catch (const runtime::Thrown& e) {
      sourceError = e.what();
    }
    std::string error;
    bool ok = sourceError.empty() && (n == 0 || writeAll(fd_, piece, n, error));
    double total, pending;
    {
      std::lock_guard lock(mutex_);
      // A source that ends short of the count it was announced with is a
      // damaged one: its last report would leave bytes pending for ever.
      if (sourceError.empty() && n == 0 && counted && written_ < total_) sourceError = SOURCE_ENDED_SHORT;
      if (!sourceError.empty()) {
        sourceError_ = sourceError;
      } else if (!ok) {
        failed_ = true;
        error_ = "Could not write file:" + path_ + " (" + error + ")";
      } else {
        written_ += static_cast<double>(n);
        if (!counted) total_ += static_cast<double>(n);
      }
      total = total_;
      pending = sourceError.empty() ? total_ - written_ : 0;
    }
    if (!ok && sourceError.empty()) {
      // Gone before anyone hears of the failure, as for a plain write.
      dropTemporary();
      reportError(error_);
      return;
    }
    bool last = n == 0 || !sourceError.empty();
    // Nothing pending marks the end, so a pending count of 0 before it
    // would end the write early: a piece that catches up with the count
    // (the source is longer than announced) waits for the next.
    if (last || (counted && pending > 0)) report(total, pending);
    if (last) return;
  }
}

void FileWriter::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queued_ == 0; });
}

bool FileWriter::failed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

void FileWriter::commit() {
  waitIdle();
  if (done_) return;
  if (failed_ || !sourceError_.empty()) {
    std::string error = failed_ ? error_ : sourceError_;
    abandon();
    throw runtime::Thrown(error);
  }
  done_ = true;
  std::string error;
  bool ok = true;
  if (unnamed_) {
    // Named while open, then closed (file systems that hold back a write
    // error until the close make no unnamed files).
    ok = nameUnnamed(error);
    std::string closing;
    closeFile(fd_, closing);
  } else {
    ok = closeFile(fd_, error);
    // A link at the target's name is replaced; it is never written through.
    if (ok && !folder_.replace(tempName_, name_, error)) ok = false;
  }
  fd_ = NO_FILE;
  if (!ok) {
    dropTemporary();
    throw runtime::Thrown("Could not write file:" + path_ + " (" + error + ")");
  }
  tempName_.clear();
  mark_.release();
}

bool FileWriter::nameIfFree() {
  waitIdle();
  if (done_ || !unnamed_ || failed_ || !sourceError_.empty()) return false;
  bool taken = false;
  std::string error;
  if (!folder_.giveName(fd_, name_, taken, error)) return false;
  done_ = true;
  namedIfFree_ = true;
  std::string closing;
  closeFile(fd_, closing);
  fd_ = NO_FILE;
  return true;
}

void FileWriter::unname() {
  if (!namedIfFree_) return;
  namedIfFree_ = false;
  std::string ignored;
  folder_.removeFile(name_, ignored);
}

void FileWriter::abandon() {
  waitIdle();
  if (done_) return;
  done_ = true;
  dropTemporary();
}

}  // namespace kit::native
