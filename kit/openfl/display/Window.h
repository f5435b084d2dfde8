#pragma once

#include "lime/ui/Window.h"
#include "openfl/display/Stage.h"

namespace openfl::display {

// A native window with its stage.
class Window : public lime::ui::Window {
public:
  StagePtr get_stage() const { return stage_; }
  StagePtr stage_;
};
using WindowPtr = std::shared_ptr<Window>;

}  // namespace openfl::display
