#pragma once
// Follows the pointer over one control and turns it into a ButtonState, and
// reports a trigger when a press on the control is released over it.
//
// A press keeps listening on the stage, so a release anywhere ends it; only
// a release over the control triggers.

#include <functional>
#include <memory>

#include "feathers/controls/ButtonState.h"
#include "openfl/display/InteractiveObject.h"
#include "openfl/display/Stage.h"

namespace feathers::utils {

class PointerToState {
public:
  PointerToState() = default;
  PointerToState(const PointerToState&) = delete;
  ~PointerToState();

  // Starts following `target` (which owns this object).
  void attach(openfl::display::InteractiveObject* target, std::function<void()> stateChanged,
              std::function<void()> triggered);

  feathers::controls::ButtonState state(bool enabled) const;
  bool isOver() const { return over_; }
  bool isDown() const { return down_; }
  void reset();

  void target_onMouseOver(const openfl::events::EventPtr& e);
  void target_onMouseOut(const openfl::events::EventPtr& e);
  void target_onMouseDown(const openfl::events::EventPtr& e);
  void target_onMouseUp(const openfl::events::EventPtr& e);
  void stage_onMouseUp(const openfl::events::EventPtr& e);

private:
  void stopListeningToStage();

  openfl::display::InteractiveObject* target_ = nullptr;
  std::weak_ptr<openfl::display::Stage> stage_;
  std::function<void()> stateChanged_, triggered_;
  bool over_ = false, down_ = false;
};

}  // namespace feathers::utils
