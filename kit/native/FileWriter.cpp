#include "native/FileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <set>
#include <thread>

#include "native/FileSystem.h"
#include "native/Loop.h"
#include "native/TemporaryFile.h"
#include "runtime/Thrown.h"

namespace kit::native {

namespace {

// Progress is reported after each piece of this size.
constexpr std::size_t PIECE = 1 << 20;

std::string errnoText() { return std::strerror(errno); }

bool writeAll(int fd, const std::uint8_t* data, std::size_t n, std::string& error) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      error = errnoText();
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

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
      {
        std::lock_guard lock(job.writer->mutex_);
        --job.writer->queued_;
      }
      job.writer->idle_.notify_all();
      job.writer.reset();
      // Whatever the job kept alive belongs to the main thread's world, so it
      // is let go there.
      if (job.keepAlive) Loop::main().post([keep = std::move(job.keepAlive)] {});
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
};

namespace {

// Removes the temporary files that an earlier run left in a folder: the
// first time this run writes there, before its own temporary file exists.
void removeStaleTemporaries(int folderFd, const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> swept;
  {
    std::lock_guard lock(mutex);
    if (!swept.insert(folder).second) return;
  }
  int fd = ::dup(folderFd);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  ::rewinddir(dir);
  std::vector<std::string> stale;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name.compare(0, FileWriter::TEMPORARY_PREFIX.size(), FileWriter::TEMPORARY_PREFIX) == 0)
      stale.push_back(name);
  }
  ::closedir(dir);
  for (auto& name : stale) ::unlinkat(folderFd, name.c_str(), 0);
}

// A new name for a temporary file of `name`: the prefix, six random
// characters, then the target's name shortened so that the whole still fits.
std::string temporaryName(const std::string& name) {
  static std::mutex mutex;
  static std::mt19937_64 random{std::random_device{}()};
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string tag;
  {
    std::lock_guard lock(mutex);
    for (int i = 0; i < 6; ++i) tag += letters[random() % (sizeof letters - 1)];
  }
  return FileWriter::TEMPORARY_PREFIX + tag + "-" + name.substr(0, 200);
}

// Makes a new temporary file for `name` in the folder.
int createTemporary(int folderFd, const std::string& name, std::string& tempName) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = temporaryName(name);
    int fd = ::openat(folderFd, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::shared_ptr<FileWriter> FileWriter::open(const std::string& path) {
  std::string dir = FileSystem::parentOf(path);
  std::string error;
  int folderFd = FileSystem::openFolder(dir.empty() ? "." : dir, true, &error);
  if (folderFd < 0) throw runtime::Thrown("Could not create directory:" + dir + " (" + error + ")");
  std::shared_ptr<FileWriter> w(new FileWriter(path));
  w->folderFd_ = folderFd;  // closed by the writer from here on
  w->name_ = path.substr(dir.size());
  struct stat st;
  if (w->name_.empty() ||
      (::fstatat(folderFd, w->name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)))
    throw runtime::Thrown("Could not open file:" + path + " (a directory)");
  removeStaleTemporaries(folderFd, dir);
  int fd = createTemporary(folderFd, w->name_, w->tempName_);
  if (fd < 0) throw runtime::Thrown("Could not open file:" + path + " (" + errnoText() + ")");
  // The finished file gets the usual mode, whatever the process's umask.
  ::fchmod(fd, 0644);
  w->fd_ = fd;
  return w;
}

FileWriter::~FileWriter() {
  if (!done_) dropTemporary();
  if (folderFd_ >= 0) ::close(folderFd_);
}

void FileWriter::dropTemporary() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempName_.empty()) ::unlinkat(folderFd_, tempName_.c_str(), 0);
  tempName_.clear();
}

void FileWriter::write(const std::uint8_t* data, std::size_t n) {
  std::string error;
  if (done_ || fd_ < 0) throw runtime::Thrown("Could not write file:" + path_ + " (stream closed)");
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
    if (done_ || fd_ < 0 || queued_ > 0 || total_ > 0) return false;
  }
  std::string linked;
  bool made = false;
  for (int attempt = 0; attempt < 100 && !made; ++attempt) {
    linked = temporaryName(name_);
    made = file.linkAt(folderFd_, linked);
    if (!made && errno != EEXIST) return false;
  }
  int fd = made ? ::fcntl(file.descriptor(), F_DUPFD_CLOEXEC, 0) : -1;
  if (fd < 0) {
    if (made) ::unlinkat(folderFd_, linked.c_str(), 0);
    return false;
  }
  ::fchmod(fd, 0644);
  // The empty temporary file gives way to the linked one.
  dropTemporary();
  fd_ = fd;
  tempName_ = linked;
  total_ = written_ = static_cast<double>(file.written());
  return true;
}

void FileWriter::setCallbacks(ProgressFn progress, ErrorFn error) {
  std::lock_guard lock(mutex_);
  progress_ = std::move(progress);
  errorFn_ = std::move(error);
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
  {
    std::lock_guard lock(mutex_);
    if (expected) total_ += static_cast<double>(*expected);
  }
  runSourceJob(source, expected.has_value());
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
  ProgressFn progress;
  ErrorFn onError;
  {
    std::lock_guard lock(mutex_);
    if (failed_) return;
    progress = progress_;
    onError = errorFn_;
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
      if (onError) onError(error_);
      return;
    }
    bool last = n == 0 || !sourceError.empty();
    // Nothing pending marks the end, so a pending count of 0 before it
    // would end the write early: a piece that catches up with the count
    // (the source is longer than announced) waits for the next.
    if (progress && (last || (counted && pending > 0))) progress(total, pending);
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
  bool ok = ::close(fd_) == 0 || (error = errnoText(), false);
  fd_ = -1;
  // renameat replaces a link at the target's name; it never writes through it.
  if (ok && ::renameat(folderFd_, tempName_.c_str(), folderFd_, name_.c_str()) != 0) {
    ok = false;
    error = errnoText();
  }
  if (!ok) {
    dropTemporary();
    throw runtime::Thrown("Could not write file:" + path_ + " (" + error + ")");
  }
  tempName_.clear();
}

void FileWriter::abandon() {
  waitIdle();
  if (done_) return;
  done_ = true;
  dropTemporary();
}

}  // namespace kit::native
