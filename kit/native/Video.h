#pragma once
// SDL's video subsystem, started once on the main thread. Where no display
// can be opened (no DISPLAY and no driver), the kit runs headless: windows
// are emulated and message boxes go to standard error.

#include <cstdint>

union SDL_Event;
struct SDL_Surface;
struct SDL_Window;

namespace kit::native {

class Video {
public:
  // Starts SDL video the first time; false where it cannot start.
  static bool init();
  // A display a person can see: SDL started with a driver other than "dummy".
  static bool hasDisplay();
  // The desktop's size in pixels (SDL's dummy driver reports 1024x768); the
  // same where SDL cannot start.
  static void desktopSize(int& width, int& height);
  // Stands in a desktop of this size (0 by 0: the real one again): tests
  // place views for screens that SDL's dummy driver cannot have.
  static void __setDesktopSize(int width, int height);

  // Pointer motion with the pointer's place on the screen, where the window
  // system's own events carry it (X11). SDL's motion events give the place
  // in the window as it was when the motion was made, and SDL leaves out a
  // motion whose place there did not change: every step of a drag that
  // moves the window with the pointer. Once `watchNativeMotion` returned
  // true, every pointer motion over a window given to `watchWindow`, and the
  // pointer's arrival there, reaches SDL's queue as an event of `eventType`
  // (read it with `pointerMotion`), however the X server sent it: as a core
  // event while a press holds the pointer, through XInput2 otherwise (SDL
  // asks XInput2 for motion, which stops the core events).
  static bool watchNativeMotion(std::uint32_t eventType);
  static void watchWindow(SDL_Window* window);
  static void forgetWindow(SDL_Window* window);
  // The SDL window and the pointer's place on the screen of such an event.
  static void pointerMotion(const SDL_Event& event, std::uint32_t& windowId, int& screenX, int& screenY);

  // Shows a hidden window with `frame` (its window surface, drawn) as what
  // it shows from the first instant. On X11 a window that appears is empty
  // until its first picture arrives, which takes a few milliseconds for a
  // large one; the window then shows whatever lay beneath (black), so the
  // frame goes to the X server first, as the window's background. Returns
  // whether the window shows the frame already; if not, it still has to be
  // presented (SDL_UpdateWindowSurface).
  static bool showWithFrame(SDL_Window* window, SDL_Surface* frame);
};

}  // namespace kit::native
