/*
 * Each getter asks the video layer for the desktop size on every call and returns one side of it.
 */
#include "openfl/system/Capabilities.h"

#include "native/Video.h"

namespace openfl::system {

int Capabilities::get_screenResolutionX() {
  int w, h;
  kit::native::Video::desktopSize(w, h);
  return w;
}

int Capabilities::get_screenResolutionY() {
  int w, h;
  kit::native::Video::desktopSize(w, h);
  return h;
}

}  // namespace openfl::system
