#pragma once
// SDL's video subsystem, started once on the main thread. Where no display
// can be opened (no DISPLAY and no driver), the kit runs headless: windows
// are emulated and message boxes go to standard error.

struct SDL_SysWMmsg;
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
  // system's own events carry it (X11): SDL leaves out a motion whose place
  // in the window did not change, which is every step of a drag that moves
  // the window with the pointer, and SDL's global pointer state is not kept
  // current there. Once `watchNativeMotion` returned true, every native
  // message goes to `nativeMotion`.
  static bool watchNativeMotion();
  // Whether the message is a pointer motion over `window` (or its arrival
  // there); the pointer's place on the screen then.
  static bool nativeMotion(const SDL_SysWMmsg* message, SDL_Window* window, int& screenX, int& screenY);
};

}  // namespace kit::native
