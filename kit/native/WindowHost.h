#pragma once
// The native windows of the process and the loop backend that serves them:
// waits for SDL events (or only for posted work when there is no window),
// turns window and pointer events into stage events, and redraws a window
// only when its stage changed: at most at its frame rate after the user's
// own input, and at most 15 times a second for changes from anything else
// (transfer progress, timers), which no one needs to see faster. A window
// appears on the screen with its first frame that shows something.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "native/Loop.h"
#include "runtime/Dynamic.h"

typedef struct _cairo_surface cairo_surface_t;

namespace lime::ui {
class Window;
}
namespace openfl::display {
class Stage;
}

namespace kit::native {

class WindowHost : public LoopBackend {
public:
  static WindowHost& get();

  // Opens the native window for `window` (null where there is no display;
  // the window is then emulated but still drawn for screenshots). Returns
  // the window's number among all windows of the process.
  SDL_Window* open(lime::ui::Window* window, const runtime::Dynamic& attributes, int& index);
  void close(lime::ui::Window* window);

  // Draws the window now, whether or not its stage changed, without waiting
  // for the loop's next turn.
  void redraw(lime::ui::Window* window);
  // How many frames were drawn so far, over all windows (benchmarks).
  std::uint64_t framesDrawn() const { return framesDrawn_; }

  void waitAndDispatch(int timeoutMs) override;
  void wake() override;
  void afterTurn() override;
  int nextDeadlineMs() override;

private:
  WindowHost();
  using Clock = std::chrono::steady_clock;
  struct Entry {
    lime::ui::Window* window = nullptr;
    SDL_Window* sdl = nullptr;
    Uint32 id = 0;
    int index = 0;
    Clock::time_point lastFrame{};
    cairo_surface_t* frame = nullptr;
    // Whether input changed the stage since the last frame.
    bool changedByInput = false;
    // Whether the pointer is over the window, as far as we heard.
    bool pointerInside = false;
    // The window appears with the first frame whose stage holds something
    // to show, unless it was opened hidden.
    bool wantShown = false, shown = false;
  };
  Entry* find(Uint32 sdlId);
  Entry* find(lime::ui::Window* w);
  void dispatch(const SDL_Event& e);
  void dispatchTo(Entry& e, openfl::display::Stage& stage, const SDL_Event& ev);
  void pointerInWindow(const Entry& e, int screenX, int screenY, double& x, double& y) const;
  void followStillPointer(Entry& e, openfl::display::Stage& stage);
  void updateCursor(const openfl::display::Stage& stage);
  void draw(Entry& e);
  void present(Entry& e, openfl::display::Stage& stage, int width, int height);
  // Draws the frame straight into the window's own surface when that holds
  // its pixels as cairo does; false when it cannot (then nothing is drawn).
  bool drawInPlace(Entry& e, openfl::display::Stage& stage, int width, int height);
  // Whether a frame drawn now goes on screen; `show`: it is the first.
  static bool showsFrame(const Entry& e, openfl::display::Stage& stage, bool& show);
  // Shows the window with its first frame, or puts the frame on screen.
  void showOrUpdate(Entry& e, SDL_Surface* target, bool show);
  int msUntilFrame(const Entry& e) const;
  static std::string screenshotDir();

  std::vector<Entry> entries_;
  int nextIndex_ = 0;
  std::uint64_t framesDrawn_ = 0;
  std::atomic<Uint32> wakeEvent_{0};
  // Pointer motion from the window system's events, with the pointer's
  // place on the screen (see Video), in place of SDL's own.
  Uint32 motionEvent_ = 0;
  bool nativeMotion_ = false;
  // The pointer's last known place on the screen.
  int pointerScreenX_ = 0, pointerScreenY_ = 0;
  bool handCursor_ = false;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool woken_ = false;
};

}  // namespace kit::native
