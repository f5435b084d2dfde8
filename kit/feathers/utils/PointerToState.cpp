/*
 * Turns the mouse events on one control into hover and press state, plus a trigger callback.
 * attach must come first: it stores the target and the callbacks and subscribes the target
 * handlers, which are bound to this object. A press adds a MOUSE_UP listener on the stage, held
 * through a weak pointer, so a release away from the control still clears down_. Every path that
 * ends a press removes that listener again, and so do reset and the destructor. state() then maps
 * enabled, down_ and over_ to a ButtonState.
 */
#include "feathers/utils/PointerToState.h"

#include "openfl/events/MouseEvent.h"

namespace feathers::utils {

using openfl::events::Listener;
using openfl::events::MouseEvent;

// Removes the stage listener so the stage is not left calling into a destroyed object.
PointerToState::~PointerToState() { stopListeningToStage(); }

void PointerToState::attach(openfl::display::InteractiveObject* target, std::function<void()> stateChanged,
                            std::function<void()> triggered) {
  target_ = target;
  stateChanged_ = std::move(stateChanged);
  triggered_ = std::move(triggered);
  target->addEventListener(MouseEvent::MOUSE_OVER, Listener::bind(this, &PointerToState::target_onMouseOver));
  target->addEventListener(MouseEvent::MOUSE_OUT, Listener::bind(this, &PointerToState::target_onMouseOut));
  target->addEventListener(MouseEvent::MOUSE_DOWN, Listener::bind(this, &PointerToState::target_onMouseDown));
  target->addEventListener(MouseEvent::MOUSE_UP, Listener::bind(this, &PointerToState::target_onMouseUp));
}

feathers::controls::ButtonState PointerToState::state(bool enabled) const {
  using feathers::controls::ButtonState;
  if (!enabled) return ButtonState::DISABLED;
  // A press dragged off the control reads UP, not HOVER: down_=true and over_=false give UP.
  if (down_) return over_ ? ButtonState::DOWN : ButtonState::UP;
  return over_ ? ButtonState::HOVER : ButtonState::UP;
}

// Clears the state without calling stateChanged_; the target listeners stay attached.
void PointerToState::reset() {
  stopListeningToStage();
  over_ = down_ = false;
}

void PointerToState::target_onMouseOver(const openfl::events::EventPtr&) {
  over_ = true;
  if (stateChanged_) stateChanged_();
}

void PointerToState::target_onMouseOut(const openfl::events::EventPtr&) {
  over_ = false;
  if (stateChanged_) stateChanged_();
}

void PointerToState::target_onMouseDown(const openfl::events::EventPtr&) {
  down_ = true;
  // A press is also proof that the pointer is over the control.
  over_ = true;
  // Drops any earlier stage listener first, so a repeated press does not add a second one.
  stopListeningToStage();
  // A target that is not on a stage gets no stage listener; its press then ends only with a
  // release on the target itself.
  if (auto stage = target_->get_stage()) {
    stage_ = stage;
    stage->addEventListener(MouseEvent::MOUSE_UP, Listener::bind(this, &PointerToState::stage_onMouseUp));
  }
  if (stateChanged_) stateChanged_();
}

void PointerToState::target_onMouseUp(const openfl::events::EventPtr&) {
  // A release that was not preceded by a press on this control, such as one pressed elsewhere and
  // released here, updates the state but does not trigger.
  bool wasDown = down_;
  down_ = false;
  stopListeningToStage();
  if (stateChanged_) stateChanged_();
  // Cleared before the trigger, so a listener that sends the control
  // another release does not trigger it twice.
  if (wasDown && triggered_) triggered_();
}

void PointerToState::stage_onMouseUp(const openfl::events::EventPtr&) {
  // A release away from the control: the press ends without a trigger.
  down_ = false;
  stopListeningToStage();
  if (stateChanged_) stateChanged_();
}

void PointerToState::stopListeningToStage() {
  // Removal relies on a new binding of the same object and member matching the one added in
  // target_onMouseDown.
  if (auto stage = stage_.lock())
    stage->removeEventListener(MouseEvent::MOUSE_UP, Listener::bind(this, &PointerToState::stage_onMouseUp));
  stage_.reset();
}

}  // namespace feathers::utils
