/*
 * Pairs a native window with the stage it shows. On resize it marks that stage for re-rendering
 * and sends it a resize event; with no stage it does nothing.
 */
#pragma once

#include "lime/ui/Window.h"
#include "openfl/display/Stage.h"

namespace openfl::display {

// A native window with its stage.
class Window : public lime::ui::Window {
public:
  StagePtr get_stage() const { return stage_; }
  StagePtr stage_;

protected:
  void __resized() override {
    if (!stage_) return;
    stage_->__renderDirty = true;
    stage_->dispatchEvent(std::make_shared<openfl::events::Event>(openfl::events::Event::RESIZE));
  }
};
using WindowPtr = std::shared_ptr<Window>;

}  // namespace openfl::display
