#pragma once
// Puts files written ahead in place on a thread of its own, in the order
// they are handed over, while the caller goes on with the next ones: the
// folder changes in the caller's order, only a little later. A caller that
// is about to touch the folders itself, or to say that all is done, drains
// the queue first. The first failure stops it: what was handed over after
// it is dropped, and drain() says which file failed and why.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "native/FileWriter.h"

namespace kit::native {

class CommitQueue {
public:
  struct Failure {
    std::size_t tag;  // as handed over with the file
    std::string message;
  };

  CommitQueue() = default;
  // What is not in place yet leaves nothing.
  ~CommitQueue();
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  // A writer whose bytes are all written, to be committed after the ones
  // handed over before it.
  void push(std::size_t tag, std::shared_ptr<FileWriter> writer);
  // Waits until every file handed over is in place, or one has failed.
  std::optional<Failure> drain();

private:
  void run();

  std::mutex mutex_;
  std::condition_variable work_;  // the thread: files or the end
  std::condition_variable idle_;  // drain(): nothing left
  std::vector<std::pair<std::size_t, std::shared_ptr<FileWriter>>> queue_;
  bool busy_ = false;  // the thread commits a batch taken off the queue
  bool stop_ = false;
  std::optional<Failure> failure_;
  std::thread thread_;
};

}  // namespace kit::native
