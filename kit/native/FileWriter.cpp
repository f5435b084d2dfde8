#include "native/FileWriter.h"

#include <deque>
#include <thread>

#include "native/FileCalls.h"
#include "native/FileSystem.h"
#include "native/Loop.h"
#include "platform/FileReplace.h"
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
      job.writer->runJob(job.data, job.size);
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

std::shared_ptr<FileWriter> FileWriter::open(const std::string& path) {
  std::string dir = FileSystem::parentOf(path);
  std::string error;
  if (!dir.empty() && !FileSystem::createDirectories(dir, &error))
    throw runtime::Thrown("Could not create directory:" + dir);
  if (FileSystem::isDirectory(path)) throw runtime::Thrown("Could not open file:" + path + " (a directory)");
  std::shared_ptr<FileWriter> w(new FileWriter(path));
  // Named after the target, shortened so that the suffix still fits a name.
  std::string name = path.substr(dir.size()).substr(0, 200);
  w->file_ = file_calls::createUnique(dir + "." + name + ".", w->tempPath_, error);
  if (w->file_ == file_calls::kNoFile) throw runtime::Thrown("Could not open file:" + path + " (" + error + ")");
  return w;
}

FileWriter::~FileWriter() {
  if (!done_) {
    std::string ignored;
    if (file_ != file_calls::kNoFile) file_calls::close(file_, ignored);
    if (!tempPath_.empty()) file_calls::remove(tempPath_);
  }
}

void FileWriter::write(const std::uint8_t* data, std::size_t n) {
  std::string error;
  if (done_ || file_ == file_calls::kNoFile)
    throw runtime::Thrown("Could not write file:" + path_ + " (stream closed)");
  if (!file_calls::writeAll(file_, data, n, error))
    throw runtime::Thrown("Could not write file:" + path_ + " (" + error + ")");
  total_ += static_cast<double>(n);
  written_ += static_cast<double>(n);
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
  FileWorker::get().push({shared_from_this(), data, n, std::move(owner), std::move(keepAlive)});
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
    bool ok = file_calls::writeAll(file_, data + at, n, error);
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
      if (onError) onError(error_);
      return;
    }
    if (progress) progress(total, pending);
    at += n;
  } while (at < size);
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
  if (failed_) {
    abandon();
    throw runtime::Thrown(error_);
  }
  done_ = true;
  std::string error;
  bool ok = file_calls::close(file_, error);
  file_ = file_calls::kNoFile;
  ok = ok && platform::replaceFile(tempPath_, path_, error);
  if (!ok) {
    file_calls::remove(tempPath_);
    throw runtime::Thrown("Could not write file:" + path_ + " (" + error + ")");
  }
}

void FileWriter::abandon() {
  waitIdle();
  if (done_) return;
  done_ = true;
  std::string ignored;
  if (file_ != file_calls::kNoFile) file_calls::close(file_, ignored);
  file_ = file_calls::kNoFile;
  file_calls::remove(tempPath_);
}

}  // namespace kit::native
