#pragma once
// The main thread's event loop: tasks posted from any thread, one-shot timers,
// and, once a native backend is attached, the native window and input events.
// Everything the launcher does runs inside its callbacks.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace kit::native {

// What a native layer (SDL) plugs into the loop: a way to sleep until
// something happens and to be woken from another thread, and a pump for its
// own events.
class LoopBackend {
public:
  virtual ~LoopBackend() = default;
  // Sleeps at most `timeoutMs` (-1: until woken) and dispatches native events.
  virtual void waitAndDispatch(int timeoutMs) = 0;
  // Wakes a waitAndDispatch that sleeps; called from any thread.
  virtual void wake() = 0;
  // Work to do once per loop turn (redraws, say).
  virtual void afterTurn() {}
  // Milliseconds until the backend wants the next turn (-1: no wish).
  virtual int nextDeadlineMs() { return -1; }
};

class Loop {
public:
  static Loop& main();

  // Posts a task to run on the main thread. Safe from any thread.
  void post(std::function<void()> task);
  // One-shot timer on the main thread; returns its id.
  int setTimeout(std::function<void()> fn, int delayMs);
  void clearTimeout(int id);
  // Milliseconds since the loop's clock started (the process start).
  int getTimer() const;

  // Runs until quit(); returns the code given to quit.
  int run();
  void quit(int code);
  bool running() const { return running_; }
  // Runs what is due now (posted tasks and expired timers) without waiting.
  // Returns whether anything ran.
  bool runPending();
  // One loop turn: waits at most `maxWaitMs` for work, then runs it.
  void runOnce(int maxWaitMs);
  // How many waits have ended so far: the loop sleeps until there is work,
  // so this grows with work, not with time.
  std::uint64_t wakeCount() const { return wakes_; }
  // Turns the loop until `done` holds or `timeoutMs` passes; for tests.
  bool runUntil(const std::function<bool()>& done, int timeoutMs);

  void setBackend(LoopBackend* backend);
  LoopBackend* backend() const { return backend_; }
  // Whether anything is queued or armed.
  bool hasWork() const;
  // Milliseconds until the next timer is due, rounded up (-1: none armed).
  int msUntilNextTimer() const;

private:
  Loop();
  bool runDueTimers();
  bool runPosted();
  bool hasPosted() const;
  void waitForWork(int timeoutMs);

  using Clock = std::chrono::steady_clock;
  // One turn: waits, then runs what is due, again and again while tasks
  // post more and `budget` lasts, then the backend's turn.
  void turn(int maxWaitMs, Clock::duration budget);
  // How long run() goes on with tasks that post more before it lets the
  // backend have its turn: well below a frame.
  static constexpr std::chrono::milliseconds TURN_BUDGET{2};
  Clock::time_point start_;
  mutable std::mutex mutex_;
  std::condition_variable wakeup_;
  std::vector<std::function<void()>> posted_;
  struct Timer {
    std::function<void()> fn;
  };
  // Ordered by deadline, then by id, so equal deadlines fire in arming order.
  std::map<std::pair<Clock::time_point, int>, Timer> timers_;
  std::map<int, Clock::time_point> timerDeadlines_;
  int nextTimerId_ = 1;
  std::uint64_t wakes_ = 0;
  bool running_ = false;
  bool quit_ = false;
  int exitCode_ = 0;
  LoopBackend* backend_ = nullptr;
};

}  // namespace kit::native
