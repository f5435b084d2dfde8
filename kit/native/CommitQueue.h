#pragma once
// Puts files written ahead in place on threads of their own while the
// caller goes on with the next ones. A caller that is about to touch the
// folders itself, or to say that all is done, drains the queue first.
//
// What is left is as if the files had been put in place one after the
// other in the order handed over, the first failure stopping it: what was
// handed over after the failing file leaves nothing, and drain() says which
// file failed and why. Meanwhile a new file whose name nothing has takes it
// as soon as a thread gets to it; everything else (a file that replaces
// another, a name handed over twice) waits until the files before it are
// in place. After a failure, new files handed over after it give their
// names back.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "native/FileWriter.h"

namespace kit::native {

class CommitQueue {
public:
  struct Failure {
    std::size_t tag;  // as handed over with the file
    std::string message;
  };

  // On `threads` threads at most (0: two, or one on a machine of two cores).
  explicit CommitQueue(unsigned threads = 0);
  // What is not in place yet leaves nothing.
  ~CommitQueue();
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  using Item = std::pair<std::size_t, std::shared_ptr<FileWriter>>;
  // A writer whose bytes are all written, to be committed after the ones
  // handed over before it.
  void push(std::size_t tag, std::shared_ptr<FileWriter> writer);
  // Several, in order, at the cost of one: `items` is left empty.
  void push(std::vector<Item>& items);
  // Waits until every file handed over is in place, or one has failed.
  std::optional<Failure> drain();

private:
  enum class State { Queued, Running, Done };
  struct Job {
    std::size_t tag;
    std::shared_ptr<FileWriter> writer;
    State state = State::Queued;
    bool named = false;  // took its name out of turn
  };

  // A job a thread has taken on.
  struct Claim {
    std::size_t seq;
    std::shared_ptr<FileWriter> writer;
    bool alone;  // no job before it that is not done has its name
    bool named = false;
    std::optional<std::string> error;
  };

  void run();
  // Commits the claimed jobs in order; without the lock, which it takes to
  // wait for a job's turn and to say which are done.
  void commit(std::vector<Claim>& claims, std::unique_lock<std::mutex>& lock);
  // Job `claim.seq` is done, as `claim` says; with the lock held.
  void finish(Claim& claim);
  Job& job(std::size_t seq) { return jobs_[seq - first_]; }

  unsigned threadCount_;
  std::mutex mutex_;
  std::condition_variable work_;  // the threads: files or the end
  std::condition_variable turn_;  // a thread waiting for the files before its own
  std::condition_variable idle_;  // drain(): nothing left
  // Jobs from the first one not done on; sequence numbers count from 0.
  std::deque<Job> jobs_;
  std::size_t first_ = 0;  // the sequence number of jobs_.front()
  std::size_t next_ = 0;   // the next one a thread takes on
  std::size_t unfinished_ = 0;
  unsigned sleeping_ = 0, waitingTurn_ = 0;
  // Targets of the jobs taken on and not done, with their counts.
  std::unordered_map<std::string, unsigned> running_;
  bool stop_ = false;
  std::optional<Failure> failure_;
  // A failure or the end: nothing more is named out of turn. Read without the lock.
  std::atomic<bool> halted_{false};
  std::vector<std::thread> threads_;
};

}  // namespace kit::native
