#include "native/CommitQueue.h"

#include "runtime/Thrown.h"

namespace kit::native {

CommitQueue::~CommitQueue() {
  std::vector<std::pair<std::size_t, std::shared_ptr<FileWriter>>> left;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    left.swap(queue_);
  }
  work_.notify_all();
  if (thread_.joinable()) thread_.join();
  for (auto& [tag, writer] : left) writer->abandon();
}

void CommitQueue::push(std::size_t tag, std::shared_ptr<FileWriter> writer) {
  std::unique_lock lock(mutex_);
  if (failure_) {
    lock.unlock();
    writer->abandon();
    return;
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  queue_.emplace_back(tag, std::move(writer));
  // The thread looks at the queue again after each batch: only an idle one
  // needs waking.
  bool wake = queue_.size() == 1 && !busy_;
  lock.unlock();
  if (wake) work_.notify_one();
}

std::optional<CommitQueue::Failure> CommitQueue::drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
  return failure_;
}

void CommitQueue::run() {
  std::unique_lock lock(mutex_);
  std::vector<std::pair<std::size_t, std::shared_ptr<FileWriter>>> batch;
  for (;;) {
    work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    batch.swap(queue_);
    busy_ = true;
    lock.unlock();
    std::optional<Failure> failed;
    for (auto& [tag, writer] : batch) {
      if (failed) {
        writer->abandon();
        continue;
      }
      try {
        writer->commit();
      } catch (const runtime::Thrown& e) {
        failed = Failure{tag, e.what()};
      }
    }
    batch.clear();
    lock.lock();
    busy_ = false;
    if (failed && !failure_) failure_ = std::move(failed);
    if (failure_) {
      for (auto& [tag, writer] : queue_) writer->abandon();
      queue_.clear();
    }
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace kit::native
