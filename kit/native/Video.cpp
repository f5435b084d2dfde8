#include "native/Video.h"

#include <SDL.h>

#include <cstring>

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

}  // namespace kit::native
