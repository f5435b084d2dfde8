#pragma once

#include "openfl/display/DisplayObject.h"

namespace openfl::display {

// A display object that receives pointer events.
class InteractiveObject : public DisplayObject {
public:
  SNS_KIT_NEW(InteractiveObject)
  void __construct() { DisplayObject::__construct(); }

  bool mouseEnabled = true;
};

}  // namespace openfl::display
