#pragma once

#include <chrono>
#include <thread>

namespace kit::native {

// How long a thread watches for work it expects at once before it sleeps.
// Waking a sleeping thread costs tens of microseconds on an idle machine,
// about as much as a whole small request over loopback.
inline constexpr std::chrono::microseconds SPIN_BUDGET{250};

// Watches `ready` for at most SPIN_BUDGET; returns whether it came true.
template <class Ready>
bool spinUntil(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + SPIN_BUDGET;
  for (int round = 0;; ++round) {
    if (ready()) return true;
    if ((round & 7) == 7 && std::chrono::steady_clock::now() >= until) return false;
    // Gives the processor to whoever else is ready on it: on a busy machine
    // that may be the very thread being waited for.
    std::this_thread::yield();
  }
}

// A spin that stops trying where it does not pay: after a spin in vain
// (a server far away), the next waits sleep at once until one of them turns
// out to be shorter than the budget again.
class AdaptiveSpin {
public:
  template <class Ready>
  bool spin(Ready ready) {
    if (!worthIt_) return false;
    worthIt_ = spinUntil(ready);
    return worthIt_;
  }
  // Around the sleeping wait that follows a spin not taken or in vain.
  void sleeping() { slept_ = std::chrono::steady_clock::now(); }
  void woken() {
    if (std::chrono::steady_clock::now() - slept_ <= SPIN_BUDGET) worthIt_ = true;
  }

private:
  bool worthIt_ = true;
  std::chrono::steady_clock::time_point slept_{};
};

}  // namespace kit::native
