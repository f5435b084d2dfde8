/*
 * Shows a blocking informational box through SDL, or, when the run is asked to end, returns
 * without showing anything; on a headless video driver, or when the box fails, the title and
 * message go to standard error.
 */
#include "native/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "native/EndRequest.h"

namespace kit::native {

void showMessageBox(void* sdlWindow, const std::string& title, const std::string& message) {
  EndRequest::watch();
  // Asked to end: nobody is to wait for a box any more.
  if (EndRequest::requested()) return;
  const char* driver = SDL_GetCurrentVideoDriver();
  // With no video driver current, the SDL_VIDEODRIVER variable decides instead; a failed box falls
  // through to the stderr line unless an end was asked meanwhile.
  bool headless = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
  if (!driver) {
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    headless = wanted && (std::strcmp(wanted, "dummy") == 0 || std::strcmp(wanted, "offscreen") == 0);
  }
  if (!headless) {
    EndRequest::Box box;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(),
                                 static_cast<SDL_Window*>(sdlWindow)) == 0 ||
        EndRequest::requested())
      return;
  }
  std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
  std::fflush(stderr);
}

}  // namespace kit::native
