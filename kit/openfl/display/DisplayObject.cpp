/*
 * Holds each object's position, scale, alpha, visibility and scroll rectangle, and turns them into
 * bounds, coordinate mappings and hit tests. Setters store a value only when it differs, then mark
 * the owning stage for a redraw. Parents are held weakly. Stage, root, coordinates and the event
 * path all come from walking that parent chain upward until it ends or reaches a Stage.
 */
#include "openfl/display/DisplayObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "openfl/Lib.h"
#include "openfl/display/Sprite.h"
#include "openfl/display/Stage.h"

namespace openfl::display {

void DisplayObject::set_x(double v) {
  // An equal value returns early, so no redraw is requested.
  if (v == x_) return;
  x_ = v;
  __setRenderDirty();
}
void DisplayObject::set_y(double v) {
  if (v == y_) return;
  y_ = v;
  __setRenderDirty();
}
void DisplayObject::set_scaleX(double v) {
  if (v == scaleX_) return;
  scaleX_ = v;
  __setRenderDirty();
}
void DisplayObject::set_scaleY(double v) {
  if (v == scaleY_) return;
  scaleY_ = v;
  __setRenderDirty();
}
void DisplayObject::set_alpha(double v) {
  // The value is clamped before the comparison: 1.5 is stored as 1 and then matches an alpha that
  // is already 1.
  v = std::clamp(v, 0.0, 1.0);
  if (v == alpha_) return;
  alpha_ = v;
  __setRenderDirty();
}
void DisplayObject::set_visible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  __setRenderDirty();
}

void DisplayObject::set_scrollRect(const std::optional<openfl::geom::Rectangle>& v) {
  auto same = [](const openfl::geom::Rectangle& a, const openfl::geom::Rectangle& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  };
  // Two nulls, or two rectangles with equal fields, count as no change.
  if (v.has_value() == scrollRect_.has_value() && (!v || same(*v, *scrollRect_))) return;
  scrollRect_ = v;
  __setRenderDirty();
}

// The absolute value is used, so bounds 100 wide at scaleX -2 give a width of 200.
double DisplayObject::get_width() { return __getVisibleBounds().width * std::abs(scaleX_); }
double DisplayObject::get_height() { return __getVisibleBounds().height * std::abs(scaleY_); }

// With nothing drawn there is nothing to stretch, so the scale stays.
void DisplayObject::set_width(double v) {
  auto b = __getVisibleBounds();
  if (b.width == 0) return;
  // Bounds 50 wide set to a width of 100 give scaleX 2; the new scale replaces the old one, so its
  // sign follows v.
  set_scaleX(v / b.width);
}
void DisplayObject::set_height(double v) {
  auto b = __getVisibleBounds();
  if (b.height == 0) return;
  set_scaleY(v / b.height);
}

std::shared_ptr<Stage> DisplayObject::get_stage() const {
  // A Stage is its own stage.
  if (auto self = dynamic_cast<const Stage*>(this))
    return std::static_pointer_cast<Stage>(std::const_pointer_cast<Object>(self->shared_from_this()));
  for (auto p = parent_.lock(); p; p = p->get_parent())
    if (auto s = std::dynamic_pointer_cast<Stage>(p)) return s;
  return nullptr;
}

std::shared_ptr<DisplayObject> DisplayObject::get_root() const {
  auto stage = get_stage();
  if (!stage) return nullptr;
  // Any object on the main stage gets Lib::current as its root, even one that sits outside it.
  if (Lib::current && Lib::current->get_stage() == stage) return Lib::current;
  // Another window's stage: the top-level object this one sits in.
  std::shared_ptr<DisplayObject> top =
      std::static_pointer_cast<DisplayObject>(std::const_pointer_cast<Object>(shared_from_this()));
  while (auto p = top->get_parent()) {
    if (std::dynamic_pointer_cast<Stage>(p)) break;
    top = p;
  }
  return top;
}

double DisplayObject::get_mouseX() {
  auto s = get_stage();
  if (!s) return 0;
  return globalToLocal({s->__mouseX, s->__mouseY}).x;
}
double DisplayObject::get_mouseY() {
  auto s = get_stage();
  if (!s) return 0;
  return globalToLocal({s->__mouseX, s->__mouseY}).y;
}

openfl::geom::Rectangle DisplayObject::__getLocalBounds() { return {}; }

openfl::geom::Rectangle DisplayObject::__getVisibleBounds() {
  // Negative scroll sizes count as 0, and the origin is 0,0 because the scroll offset is already
  // applied.
  if (scrollRect_) return {0, 0, std::max(0.0, scrollRect_->width), std::max(0.0, scrollRect_->height)};
  return __getLocalBounds();
}

bool DisplayObject::__insideScrollRect(double stageX, double stageY) const {
  if (!scrollRect_) return true;
  auto p = globalToLocal({stageX, stageY});
  auto& r = *scrollRect_;
  // The test is half-open, so a point exactly on the right or bottom edge is outside.
  return p.x >= r.x && p.x < r.right() && p.y >= r.y && p.y < r.bottom();
}

bool DisplayObject::__hitTest(double stageX, double stageY) {
  if (!__insideScrollRect(stageX, stageY)) return false;
  auto b = __getLocalBounds();
  // Empty bounds hit nothing, so a plain DisplayObject is never hit.
  if (b.isEmpty()) return false;
  auto p = globalToLocal({stageX, stageY});
  return p.x >= b.x && p.x < b.right() && p.y >= b.y && p.y < b.bottom();
}

// Each level maps local to parent coordinates by the scroll offset, the
// scale, then the position. The stage itself is the coordinate root,
// whatever its own x and y hold.
openfl::geom::Point DisplayObject::localToGlobal(const openfl::geom::Point& p) const {
  double x = p.x, y = p.y;
  for (const DisplayObject* o = this; o; o = o->parent_.lock().get()) {
    if (dynamic_cast<const Stage*>(o)) break;
    if (o->scrollRect_) {
      x -= o->scrollRect_->x;
      y -= o->scrollRect_->y;
    }
    // Example: x 10, scaleX 2, scroll x 5, local 7 gives (7 - 5) * 2 + 10 = 14.
    x = x * o->scaleX_ + o->x_;
    y = y * o->scaleY_ + o->y_;
  }
  return {x, y};
}

openfl::geom::Point DisplayObject::globalToLocal(const openfl::geom::Point& p) const {
  std::vector<const DisplayObject*> chain;
  // The chain is collected nearest first and then applied outermost first, which undoes
  // localToGlobal step by step in reverse.
  for (const DisplayObject* o = this; o; o = o->parent_.lock().get()) {
    if (dynamic_cast<const Stage*>(o)) break;
    chain.push_back(o);
  }
  double x = p.x, y = p.y;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const DisplayObject* o = *it;
    // A zero scale gives 0 instead of dividing by zero. For the example above, 14 gives (14 - 10)
    // / 2 = 2, then 2 + 5 = 7.
    x = o->scaleX_ == 0 ? 0 : (x - o->x_) / o->scaleX_;
    y = o->scaleY_ == 0 ? 0 : (y - o->y_) / o->scaleY_;
    if (o->scrollRect_) {
      x += o->scrollRect_->x;
      y += o->scrollRect_->y;
    }
  }
  return {x, y};
}

bool DisplayObject::dispatchEvent(const openfl::events::EventPtr& event) {
  auto self = std::static_pointer_cast<DisplayObject>(shared_from_this());
  // The path is fixed when the dispatch starts; listeners that move objects
  // around do not change who hears this event.
  std::vector<std::shared_ptr<DisplayObject>> ancestors;
  // The list runs nearest first and ends with the stage when the object is on one.
  for (auto p = get_parent(); p; p = p->get_parent()) ancestors.push_back(p);

  event->target = self;
  event->eventPhase = openfl::events::Event::CAPTURING_PHASE;
  // Capture runs outermost first, so the stage hears it before any container.
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    (*it)->__invokeListeners(event, true);
    if (event->__isPropagationStopped()) return !event->isDefaultPrevented();
  }
  event->eventPhase = openfl::events::Event::AT_TARGET;
  // At the target, listeners registered for capture are not called.
  __invokeListeners(event, false);
  if (event->__isPropagationStopped() || !event->bubbles) return !event->isDefaultPrevented();
  event->eventPhase = openfl::events::Event::BUBBLING_PHASE;
  // Bubbling runs nearest first, the reverse of capture.
  for (auto& a : ancestors) {
    a->__invokeListeners(event, false);
    if (event->__isPropagationStopped()) break;
  }
  // The result is true unless some listener prevented the default.
  return !event->isDefaultPrevented();
}

void DisplayObject::__setRenderDirty() {
  // Off the stage there is nothing to mark.
  if (auto s = get_stage()) s->__renderDirty = true;
}

// The link is weak, so a child never keeps its parent alive.
void DisplayObject::__setParent(const std::shared_ptr<DisplayObjectContainer>& parent) { parent_ = parent; }

}  // namespace openfl::display
