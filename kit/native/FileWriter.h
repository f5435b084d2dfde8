#pragma once
// Writing one file so that it is replaced whole or not at all: the bytes go
// to a temporary file beside the target, which commit() renames over it.
// A writer that is dropped without commit() removes its temporary file, so a
// failed write leaves the old file (or none) in place.
//
// Writes run either on the calling thread (write) or on the kit's one file
// worker thread (writeAsync), which reports through callbacks that run on
// that worker.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "native/FileCalls.h"

namespace kit::native {

class FileWriter : public std::enable_shared_from_this<FileWriter> {
public:
  // Called on the worker after each piece written: bytes handed to the
  // writer so far, and how many of them are not in the file yet.
  using ProgressFn = std::function<void(double bytesTotal, double bytesPending)>;
  using ErrorFn = std::function<void(const std::string& message)>;

  // Makes the missing parent folders and the temporary file. Throws
  // runtime::Thrown when either cannot be made.
  static std::shared_ptr<FileWriter> open(const std::string& path);
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;

  const std::string& path() const { return path_; }

  // Blocking write; throws runtime::Thrown on failure.
  void write(const std::uint8_t* data, std::size_t n);

  // Queues bytes for the worker. `keepAlive` is held until the bytes are
  // written and released on the main loop's thread.
  void setCallbacks(ProgressFn progress, ErrorFn error);
  void writeAsync(std::vector<std::uint8_t> bytes, std::shared_ptr<void> keepAlive);
  // Queues `n` bytes at `data` without copying them: `owner` keeps them
  // alive, and nobody may change them until they are written.
  void writeAsync(const std::uint8_t* data, std::size_t n, std::shared_ptr<const void> owner,
                  std::shared_ptr<void> keepAlive);

  // Waits for queued writes, then renames the temporary file over the
  // target. Throws runtime::Thrown when a write failed or the rename does;
  // the temporary file is gone afterwards either way.
  void commit();
  // Drops the temporary file (after any queued write has finished).
  void abandon();
  // Whether a queued write has failed; its message has gone to the error callback.
  bool failed() const;

private:
  explicit FileWriter(std::string path) : path_(std::move(path)) {}
  void waitIdle();
  void runJob(const std::uint8_t* data, std::size_t size);
  friend class FileWorker;

  std::string path_;
  std::string tempPath_;
  file_calls::Handle file_ = file_calls::kNoFile;
  bool done_ = false;  // committed or abandoned

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  int queued_ = 0;
  double total_ = 0;    // bytes handed over so far
  double written_ = 0;  // bytes in the file so far
  bool failed_ = false;
  std::string error_;
  ProgressFn progress_;
  ErrorFn errorFn_;
};

}  // namespace kit::native
