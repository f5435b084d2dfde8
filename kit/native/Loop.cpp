#include "native/Loop.h"

#include <algorithm>

namespace kit::native {

Loop& Loop::main() {
  static Loop loop;
  return loop;
}

Loop::Loop() : start_(Clock::now()) {}

void Loop::post(std::function<void()> task) {
  bool first;
  {
    std::lock_guard lock(mutex_);
    first = posted_.empty();
    posted_.push_back(std::move(task));
  }
  // Only the first task of a batch wakes the loop: the loop sleeps only after
  // finding the queue empty, and takes the whole queue at once. A wake is a
  // system call, on X11 a message through the X server.
  if (!first) return;
  wakeup_.notify_all();
  if (auto* b = backend_) b->wake();
}

int Loop::setTimeout(std::function<void()> fn, int delayMs) {
  auto when = Clock::now() + std::chrono::milliseconds(std::max(0, delayMs));
  int id = nextTimerId_++;
  timers_.emplace(std::make_pair(when, id), Timer{std::move(fn)});
  timerDeadlines_[id] = when;
  return id;
}

void Loop::clearTimeout(int id) {
  auto it = timerDeadlines_.find(id);
  if (it == timerDeadlines_.end()) return;
  timers_.erase({it->second, id});
  timerDeadlines_.erase(it);
}

int Loop::getTimer() const {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
}

bool Loop::hasWork() const {
  std::lock_guard lock(mutex_);
  return !posted_.empty() || !timers_.empty();
}

int Loop::msUntilNextTimer() const {
  if (timers_.empty()) return -1;
  auto d = std::chrono::duration_cast<std::chrono::milliseconds>(timers_.begin()->first.first - Clock::now()).count();
  // Round a partial millisecond up so that we do not spin.
  return d < 0 ? 0 : static_cast<int>(d) + 1;
}

bool Loop::runDueTimers() {
  bool ran = false;
  auto now = Clock::now();
  // Timers armed while these run wait for a later turn, even with delay 0.
  std::vector<int> due;
  for (auto& [key, t] : timers_) {
    if (key.first > now) break;
    due.push_back(key.second);
  }
  for (int id : due) {
    auto it = timerDeadlines_.find(id);
    if (it == timerDeadlines_.end()) continue;  // cleared by an earlier one
    auto node = timers_.extract({it->second, id});
    timerDeadlines_.erase(it);
    ran = true;
    node.mapped().fn();
    if (quit_) break;
  }
  return ran;
}

bool Loop::runPosted() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(mutex_);
    tasks.swap(posted_);
  }
  // Keeps the tasks after `i` for a later run, in order.
  auto keepAfter = [&](std::size_t i) {
    std::lock_guard lock(mutex_);
    posted_.insert(posted_.begin(), std::make_move_iterator(tasks.begin() + i + 1),
                   std::make_move_iterator(tasks.end()));
  };
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    try {
      tasks[i]();
    } catch (...) {
      // A failure that leaves the loop takes no other task with it.
      keepAfter(i);
      throw;
    }
    if (quit_) {
      keepAfter(i);
      break;
    }
  }
  return !tasks.empty();
}

bool Loop::runPending() {
  bool a = runPosted();
  bool b = runDueTimers();
  return a || b;
}

// Sleeps until a task is posted, a timer or the backend's next frame is due,
// or the backend has native events: never a turn without work.
void Loop::waitForWork(int timeoutMs) {
  int t = msUntilNextTimer();
  if (backend_) {
    int d = backend_->nextDeadlineMs();
    if (d >= 0 && (t < 0 || d < t)) t = d;
  }
  if (timeoutMs >= 0 && (t < 0 || timeoutMs < t)) t = timeoutMs;
  if (backend_) {
    {
      std::lock_guard lock(mutex_);
      if (!posted_.empty()) t = 0;
    }
    backend_->waitAndDispatch(t);
    return;
  }
  std::unique_lock lock(mutex_);
  auto ready = [&] { return !posted_.empty(); };
  if (t < 0)
    wakeup_.wait(lock, ready);
  else
    wakeup_.wait_for(lock, std::chrono::milliseconds(t), ready);
}

void Loop::runOnce(int maxWaitMs) { turn(maxWaitMs, Clock::duration::zero()); }

bool Loop::hasPosted() const {
  std::lock_guard lock(mutex_);
  return !posted_.empty();
}

void Loop::turn(int maxWaitMs, Clock::duration budget) {
  waitForWork(maxWaitMs);
  ++wakes_;
  // Work that makes more work (a chain of small files, each step's report
  // queued for the next) goes on for `budget` before the window's events
  // and frames get their turn: a backend's turn costs system calls, on X11
  // a round trip through the X server, which a step of a few microseconds
  // would pay each time. Posted tasks and timers keep their order.
  auto until = Clock::now() + budget;
  while (runPending() && !quit_ && Clock::now() < until && hasPosted()) {
  }
  if (backend_) backend_->afterTurn();
}

int Loop::run() {
  running_ = true;
  quit_ = false;
  while (!quit_) turn(-1, TURN_BUDGET);
  running_ = false;
  return exitCode_;
}

void Loop::quit(int code) {
  exitCode_ = code;
  quit_ = true;
  wakeup_.notify_all();
  if (backend_) backend_->wake();
}

bool Loop::runUntil(const std::function<bool()>& done, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  quit_ = false;
  while (!done()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    runOnce(static_cast<int>(std::min<long long>(left, 50)));
  }
  return true;
}

void Loop::setBackend(LoopBackend* backend) { backend_ = backend; }

}  // namespace kit::native
