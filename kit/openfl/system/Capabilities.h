#pragma once

namespace openfl::system {

class Capabilities {
public:
  // The desktop's size in pixels, read when asked.
  static int get_screenResolutionX();
  static int get_screenResolutionY();
};

}  // namespace openfl::system
