/*
 * Turns native pointer input into display-list mouse events. Each pointer call stores the stage
 * position, hit tests from the topmost child down to find an interactive target, falling back to
 * the stage, and dispatches to that target. Weak references remember the object under the pointer
 * and the one pressed, so over/out, roll and click events can be derived without keeping removed
 * objects alive. The file also handles uncaught errors and stage colour.
 */
#include "openfl/display/Stage.h"

#include <algorithm>
#include <cstdio>

#include "openfl/display/Sprite.h"
#include "openfl/display/Window.h"
#include "openfl/events/MouseEvent.h"
#include "openfl/events/UncaughtErrorEvent.h"
#include "runtime/Std.h"
#include "runtime/Thrown.h"

namespace openfl::display {

using openfl::events::MouseEvent;

int Stage::get_stageWidth() const {
  auto w = get_window();
  return w ? w->get_width() : 0;
}

int Stage::get_stageHeight() const {
  auto w = get_window();
  return w ? w->get_height() : 0;
}

void Stage::set_color(std::uint32_t rgb) {
  // Masking before the comparison means 0xFF112233 and 0x112233 count as the same colour and do
  // not mark the stage dirty.
  rgb &= 0xFFFFFF;
  if (rgb == color_) return;
  color_ = rgb;
  __renderDirty = true;
}

void Stage::__handleError(const runtime::Dynamic& error) {
  auto event = std::make_shared<openfl::events::UncaughtErrorEvent>(
      openfl::events::UncaughtErrorEvent::UNCAUGHT_ERROR, true, true, error);
  dispatchEvent(event);
  // Any listener that cancels the event stops the report; otherwise the value is printed to stderr
  // and thrown again wrapped in runtime::Thrown.
  if (event->isDefaultPrevented()) return;
  std::fprintf(stderr, "Uncaught exception - %s\n", runtime::Std::string(error).c_str());
  std::fflush(stderr);
  throw runtime::Thrown(error);
}

namespace {

// Whether the object is hit; `target` becomes the interactive object that
// receives the event (null when the hit belongs to the nearest enabled
// ancestor). Alpha does not matter: a fully transparent sprite still takes
// the pointer, which is how invisible drag strips work. Nothing outside a
// scroll rectangle is hit, neither the object's own content nor its
// children's.
bool hitInteractive(const DisplayObjectPtr& o, double x, double y, std::shared_ptr<InteractiveObject>& target) {
  if (!o->get_visible() || !o->__insideScrollRect(x, y)) return false;
  if (auto c = std::dynamic_pointer_cast<DisplayObjectContainer>(o)) {
    auto children = c->__children();
    // Children are tried from last to first, so the child drawn on top wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      std::shared_ptr<InteractiveObject> t;
      if (!hitInteractive(*it, x, y, t)) continue;
      // If the child hit gives no target (it is mouse-disabled or not interactive), or this
      // container has mouseChildren false, the container takes the hit when it is mouseEnabled.
      // Otherwise the null target passes upward.
      if (t && c->mouseChildren)
        target = t;
      else
        target = c->mouseEnabled ? c : nullptr;
      return true;
    }
    // A sprite's own drawing is tested only after its children, so children drawn over it take the
    // pointer first.
    if (auto s = std::dynamic_pointer_cast<Sprite>(o)) {
      auto b = s->get_graphics().__bounds();
      auto p = s->globalToLocal({x, y});
      if (!b.isEmpty() && p.x >= b.x && p.x < b.right() && p.y >= b.y && p.y < b.bottom()) {
        target = s->mouseEnabled ? s : nullptr;
        return true;
      }
    }
    return false;
  }
  if (!o->__hitTest(x, y)) return false;
  auto io = std::dynamic_pointer_cast<InteractiveObject>(o);
  // A hit on a non-interactive or disabled object still counts as a hit, which stops the search,
  // but the target is left null for an ancestor to claim.
  target = io && io->mouseEnabled ? io : nullptr;
  return true;
}

std::vector<std::shared_ptr<DisplayObject>> chainOf(const std::shared_ptr<InteractiveObject>& o) {
  std::vector<std::shared_ptr<DisplayObject>> chain;
  // The chain ends with the topmost ancestor reached through get_parent.
  for (std::shared_ptr<DisplayObject> p = o; p; p = p->get_parent()) chain.push_back(p);
  return chain;  // innermost first
}

}  // namespace

std::shared_ptr<InteractiveObject> Stage::__hitTestInteractive(double x, double y) {
  auto self = std::static_pointer_cast<Stage>(shared_from_this());
  auto children = children_;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    std::shared_ptr<InteractiveObject> t;
    // When a null target comes back from a hit, the stage receives the event.
    if (hitInteractive(*it, x, y, t)) return t ? t : self;
  }
  return self;
}

void Stage::dispatchMouse(const std::shared_ptr<InteractiveObject>& target, const std::string& type, bool bubbles,
                          const runtime::ObjectPtr& related, int delta) {
  if (!target) return;
  // Event coordinates are local to the target; the stage coordinates are set separately on the
  // event below.
  auto local = target->globalToLocal({__mouseX, __mouseY});
  auto e = std::make_shared<MouseEvent>(type, bubbles, false, local.x, local.y, related, false, false, false,
                                        buttonDown_, delta);
  e->stageX = __mouseX;
  e->stageY = __mouseY;
  target->dispatchEvent(e);
}

void Stage::__onMouseMove(double x, double y) {
  auto target = updatePointerTarget(x, y);
  dispatchMouse(target, MouseEvent::MOUSE_MOVE, true);
}

void Stage::__onPointerStill(double x, double y) { updatePointerTarget(x, y); }

std::shared_ptr<InteractiveObject> Stage::updatePointerTarget(double x, double y) {
  __mouseX = x;
  __mouseY = y;
  auto target = __hitTestInteractive(x, y);
  auto old = overTarget_.lock();
  // Staying over the same object sends no over, out or roll events, so a move inside one object
  // yields only mouseMove.
  if (old == target) return target;
  // Only objects in one chain but not the other hear rolls. For example, moving from A to B, both
  // children of S, gives [A,S,...] and [B,S,...]: A hears rollOut, B hears rollOver, and S hears
  // neither.
  auto oldChain = old ? chainOf(old) : std::vector<std::shared_ptr<DisplayObject>>{};
  auto newChain = chainOf(target);
  auto inChain = [](const std::vector<std::shared_ptr<DisplayObject>>& c, const std::shared_ptr<DisplayObject>& o) {
    return std::find(c.begin(), c.end(), o) != c.end();
  };
  if (old) {
    dispatchMouse(old, MouseEvent::MOUSE_OUT, true, target);
    // Left objects hear rollOut innermost first.
    for (auto& o : oldChain)
      if (!inChain(newChain, o))
        if (auto io = std::dynamic_pointer_cast<InteractiveObject>(o)) dispatchMouse(io, MouseEvent::ROLL_OUT, false, target);
  }
  // This is updated before mouseOver is sent, so __wantsHandCursor already sees the new target
  // during that dispatch.
  overTarget_ = target;
  dispatchMouse(target, MouseEvent::MOUSE_OVER, true, old);
  // Entered objects hear rollOver outermost first.
  for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
    if (!inChain(oldChain, *it))
      if (auto io = std::dynamic_pointer_cast<InteractiveObject>(*it)) dispatchMouse(io, MouseEvent::ROLL_OVER, false, old);
  return target;
}

void Stage::__onMouseDown(double x, double y) {
  __mouseX = x;
  __mouseY = y;
  // The flag is set before dispatch, so this mouseDown event reports the button as down, and the
  // mouseUp event below reports it as up.
  buttonDown_ = true;
  auto target = __hitTestInteractive(x, y);
  // This is held weakly, so an object destroyed between press and release leaves nothing to match
  // and no click is sent.
  downTarget_ = target;
  dispatchMouse(target, MouseEvent::MOUSE_DOWN, true);
}

void Stage::__onMouseUp(double x, double y) {
  __mouseX = x;
  __mouseY = y;
  buttonDown_ = false;
  auto target = __hitTestInteractive(x, y);
  dispatchMouse(target, MouseEvent::MOUSE_UP, true);
  auto down = downTarget_.lock();
  downTarget_.reset();
  // A click needs release over the same target as the press. Pressing on A and releasing on B
  // sends mouseUp to B and no click at all.
  if (down && down == target) dispatchMouse(target, MouseEvent::CLICK, true);
}

void Stage::__onMouseWheel(int delta) {
  // A zero delta sends nothing. The hit test uses the last stored pointer position, since a wheel
  // turn carries none.
  if (delta == 0) return;
  dispatchMouse(__hitTestInteractive(__mouseX, __mouseY), MouseEvent::MOUSE_WHEEL, true, nullptr, delta);
}

void Stage::__onMouseLeave() {
  auto old = overTarget_.lock();
  // Clearing this first means the next move finds no old target, so everything under the pointer
  // hears mouseOver and rollOver again.
  overTarget_.reset();
  if (!old) return;
  dispatchMouse(old, MouseEvent::MOUSE_OUT, true);
  // Every interactive object in the chain, stage included, hears rollOut, innermost first, with no
  // related object.
  for (auto& o : chainOf(old))
    if (auto io = std::dynamic_pointer_cast<InteractiveObject>(o)) dispatchMouse(io, MouseEvent::ROLL_OUT, false);
}

bool Stage::__wantsHandCursor() const {
  // The walk goes up from the object under the pointer, so a hand-cursor Sprite ancestor also
  // gives its descendants the hand cursor.
  for (std::shared_ptr<DisplayObject> o = overTarget_.lock(); o; o = o->get_parent())
    if (auto s = std::dynamic_pointer_cast<Sprite>(o); s && s->buttonMode && s->useHandCursor) return true;
  return false;
}

}  // namespace openfl::display
