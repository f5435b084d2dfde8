#include "native/CommitQueue.h"

#include <algorithm>

#include "runtime/Thrown.h"

namespace kit::native {

namespace {
// Files waiting for each thread at work before another one is woken: a
// wake-up costs about what a small file's naming does.
constexpr std::size_t BACKLOG_PER_THREAD = 8;
// Files a thread takes on at a time.
constexpr std::size_t CLAIM = 8;
}  // namespace

CommitQueue::CommitQueue(unsigned threads) {
  unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  // Two do as well as four on the many small files of an install: the
  // folders' own locks and the journal bound the rest.
  threadCount_ = threads ? threads : std::min(cores - 1, 2u);
}

CommitQueue::~CommitQueue() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    halted_.store(true, std::memory_order_relaxed);
  }
  work_.notify_all();
  turn_.notify_all();
  for (auto& t : threads_) t.join();
  for (auto& j : jobs_)
    if (j.state == State::Queued) j.writer->abandon();
}

void CommitQueue::push(std::size_t tag, std::shared_ptr<FileWriter> writer) {
  std::vector<Item> one;
  one.emplace_back(tag, std::move(writer));
  push(one);
}

void CommitQueue::push(std::vector<Item>& items) {
  if (items.empty()) return;
  std::unique_lock lock(mutex_);
  if (failure_) {
    lock.unlock();
    for (auto& item : items) item.second->abandon();
    items.clear();
    return;
  }
  for (auto& [tag, writer] : items) jobs_.push_back(Job{tag, std::move(writer)});
  unfinished_ += items.size();
  items.clear();
  // The threads at work take the next files as they finish theirs: more
  // are woken, or started, only when they fall behind.
  std::size_t queued = first_ + jobs_.size() - next_;
  std::size_t awake = threads_.size() - sleeping_ - waitingTurn_;
  std::size_t wanted = std::min<std::size_t>((queued + BACKLOG_PER_THREAD - 1) / BACKLOG_PER_THREAD, threadCount_);
  if (awake >= wanted) return;
  std::size_t wake = std::min<std::size_t>(wanted - awake, sleeping_);
  std::size_t start = std::min<std::size_t>(wanted - awake - wake, threadCount_ - threads_.size());
  for (std::size_t i = 0; i < start; ++i) threads_.emplace_back([this] { run(); });
  lock.unlock();
  for (std::size_t i = 0; i < wake; ++i) work_.notify_one();
}

std::optional<CommitQueue::Failure> CommitQueue::drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return unfinished_ == 0; });
  return failure_;
}

void CommitQueue::run() {
  std::unique_lock lock(mutex_);
  std::vector<Claim> claims;
  for (;;) {
    ++sleeping_;
    work_.wait(lock, [this] { return stop_ || next_ < first_ + jobs_.size(); });
    --sleeping_;
    if (stop_) return;
    // A few files at a time, in order.
    std::size_t end = std::min(first_ + jobs_.size(), next_ + CLAIM);
    for (; next_ < end; ++next_) {
      Job& j = job(next_);
      j.state = State::Running;
      // A name handed over again waits for its turn: the later file stays.
      bool alone = running_[j.writer->path()]++ == 0;
      claims.push_back(Claim{next_, j.writer, alone, false, std::nullopt});
    }
    lock.unlock();
    commit(claims, lock);
    claims.clear();
  }
}

void CommitQueue::commit(std::vector<Claim>& claims, std::unique_lock<std::mutex>& lock) {
  std::size_t said = 0;  // claims whose end has been said
  for (std::size_t i = 0; i < claims.size(); ++i) {
    Claim& c = claims[i];
    if (c.alone && !halted_.load(std::memory_order_relaxed)) c.named = c.writer->nameIfFree();
    if (c.named) continue;
    lock.lock();
    // Those before it in this claim are done: its turn may depend on them.
    for (; said < i; ++said) finish(claims[said]);
    ++waitingTurn_;
    turn_.wait(lock, [&] { return stop_ || failure_ || first_ == c.seq; });
    --waitingTurn_;
    bool go = !stop_ && !failure_;
    lock.unlock();
    if (!go) {
      c.writer->abandon();
      continue;
    }
    try {
      c.writer->commit();
    } catch (const runtime::Thrown& e) {
      c.error = e.what();
    }
  }
  lock.lock();
  for (; said < claims.size(); ++said) finish(claims[said]);
}

void CommitQueue::finish(Claim& c) {
  const std::string& target = c.writer->path();
  if (auto it = running_.find(target); it != running_.end() && --it->second == 0) running_.erase(it);
  // Only a file in its turn fails, so a file named out of turn after a
  // failure came after the failing one.
  if (c.named && failure_) {
    c.writer->unname();
    c.named = false;
  }
  Job& j = job(c.seq);
  j.state = State::Done;
  j.named = c.named;
  --unfinished_;
  if (c.error) {
    failure_ = Failure{j.tag, *c.error};
    halted_.store(true, std::memory_order_relaxed);
    // New files handed over after it and named already give their names
    // back; the others are dropped as the threads reach them.
    for (std::size_t s = c.seq + 1; s < first_ + jobs_.size(); ++s) {
      Job& later = job(s);
      if (later.state == State::Done && later.named) {
        later.writer->unname();
        later.named = false;
      }
    }
  }
  if (!failure_) {
    while (!jobs_.empty() && jobs_.front().state == State::Done) {
      jobs_.pop_front();
      ++first_;
    }
  }
  if (waitingTurn_ > 0) turn_.notify_all();
  if (unfinished_ == 0) idle_.notify_all();
}

}  // namespace kit::native
