#include "native/Video.h"

#include <SDL.h>

#include <cstring>

// Last: the window system's headers define macros that clash with other code.
#include <SDL_syswm.h>

namespace kit::native {

namespace {
constexpr int kFallbackWidth = 1024, kFallbackHeight = 768;
int state = 0;  // 0 not tried, 1 started, -1 failed
int standInWidth = 0, standInHeight = 0;
}  // namespace

bool Video::init() {
  if (state == 0) {
    // A press on an inactive window is still a press on our stage.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // We draw into a window surface ourselves; keep SDL from grabbing a GPU context for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    state = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0 ? 1 : -1;
  }
  return state == 1;
}

bool Video::hasDisplay() {
  if (!init()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

void Video::__setDesktopSize(int width, int height) {
  standInWidth = width;
  standInHeight = height;
}

void Video::desktopSize(int& width, int& height) {
  if (standInWidth > 0 && standInHeight > 0) {
    width = standInWidth;
    height = standInHeight;
    return;
  }
  width = kFallbackWidth;
  height = kFallbackHeight;
  SDL_DisplayMode mode;
  if (init() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    width = mode.w;
    height = mode.h;
  }
}

bool Video::watchNativeMotion() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!hasDisplay()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
#else
  return false;
#endif
}

bool Video::nativeMotion(const SDL_SysWMmsg* message, SDL_Window* window, int& screenX, int& screenY) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!message || !window || message->subsystem != SDL_SYSWM_X11) return false;
  // The pointer's arrival counts as a motion too: a jump into the window
  // brings no motion of its own.
  const XEvent& e = message->msg.x11.event;
  ::Window target;
  if (e.type == MotionNotify) {
    target = e.xmotion.window;
    screenX = e.xmotion.x_root;
    screenY = e.xmotion.y_root;
  } else if (e.type == EnterNotify) {
    target = e.xcrossing.window;
    screenX = e.xcrossing.x_root;
    screenY = e.xcrossing.y_root;
  } else {
    return false;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.window == target;
#else
  (void)message;
  (void)window;
  (void)screenX;
  (void)screenY;
  return false;
#endif
}

}  // namespace kit::native
