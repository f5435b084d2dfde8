/*
 * Keeps a container's ordered list of children and the tree rules around it: no null child, no
 * self and no loops. Adding or removing sends the child an added or removed event and, when this
 * container is on a stage, stage events to the child and every descendant. Bounds and hit tests
 * combine the children's in this container's coordinates.
 */
#include "openfl/display/DisplayObjectContainer.h"

#include <algorithm>
#include <cmath>

#include "openfl/display/Stage.h"
#include "runtime/Thrown.h"

namespace openfl::display {

using openfl::events::Event;

namespace {
// To the object and then its descendants, parents before children.
void dispatchToSubtree(const DisplayObjectPtr& o, const std::string& type) {
  o->dispatchEvent(std::make_shared<Event>(type, false, false));
  if (auto c = std::dynamic_pointer_cast<DisplayObjectContainer>(o)) {
    // auto takes a copy, so listeners that change the children do not disturb this loop.
    auto children = c->__children();
    for (auto& child : children) dispatchToSubtree(child, type);
  }
}
}  // namespace

DisplayObjectPtr DisplayObjectContainer::addChild(const DisplayObjectPtr& child) {
  // Appends after the last child.
  return addChildAt(child, get_numChildren());
}

DisplayObjectPtr DisplayObjectContainer::addChildAt(const DisplayObjectPtr& child, int index) {
  if (!child) throw runtime::Thrown("Parameter child must be non-null.");
  if (child.get() == this) throw runtime::Thrown("An object cannot be added as a child of itself.");
  // A container's own ancestor would close a loop in the tree.
  if (auto c = std::dynamic_pointer_cast<DisplayObjectContainer>(child); c && c->contains(std::static_pointer_cast<DisplayObject>(shared_from_this())))
    throw runtime::Thrown("An object cannot be added as a child to one of it's children (or children's children, etc.).");
  auto self = std::static_pointer_cast<DisplayObjectContainer>(shared_from_this());
  // An existing child is erased first, so the clamp uses n - 1: with 3 children, index 5 puts it
  // last, at 2.
  if (child->get_parent() == self) {
    // Already here: only its place changes, and no events are sent.
    auto it = std::find(children_.begin(), children_.end(), child);
    children_.erase(it);
    index = std::clamp(index, 0, get_numChildren());
    children_.insert(children_.begin() + index, child);
    __setRenderDirty();
    return child;
  }
  // Taking the child from its old parent sends that parent's removal events before any added
  // events here.
  if (auto old = child->get_parent()) old->removeChild(child);
  // With 3 children, index -1 becomes 0 and index 10 becomes 3.
  index = std::clamp(index, 0, get_numChildren());
  children_.insert(children_.begin() + index, child);
  child->__setParent(self);
  __setRenderDirty();
  child->dispatchEvent(std::make_shared<Event>(Event::ADDED, true, false));
  // Stage events go out only when this container is on a stage, parents before children.
  if (get_stage()) dispatchToSubtree(child, Event::ADDED_TO_STAGE);
  return child;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(const DisplayObjectPtr& child) {
  // A null child, or a child of another container, returns null and sends no events.
  if (!child || child->get_parent().get() != this) return nullptr;
  // The events go out while the child is still attached, so listeners still see its parent and
  // stage.
  child->dispatchEvent(std::make_shared<Event>(Event::REMOVED, true, false));
  if (get_stage()) dispatchToSubtree(child, Event::REMOVED_FROM_STAGE);
  __setRenderDirty();
  // A listener may have moved it meanwhile.
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) {
    children_.erase(it);
    // If a listener moved the child elsewhere, its new parent link is left alone.
    child->__setParent(nullptr);
  }
  return child;
}

// An index out of range gives a null child here, so the call returns null.
DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index) { return removeChild(getChildAt(index)); }

DisplayObjectPtr DisplayObjectContainer::getChildAt(int index) const {
  if (index < 0 || index >= get_numChildren()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

DisplayObjectPtr DisplayObjectContainer::getChildByName(const std::string& name) const {
  for (auto& c : children_)
    if (c->name && *c->name == name) return c;
  return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObjectPtr& child) const {
  auto it = std::find(children_.begin(), children_.end(), child);
  return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

bool DisplayObjectContainer::contains(const DisplayObjectPtr& child) const {
  // The walk goes up from the child, so a container contains itself and every descendant.
  for (auto o = child; o; o = o->get_parent())
    if (o.get() == this) return true;
  return false;
}

openfl::geom::Rectangle DisplayObjectContainer::__getLocalBounds() {
  openfl::geom::Rectangle r;
  for (auto& c : children_) {
    auto b = c->__getVisibleBounds();
    if (b.isEmpty()) continue;
    // A child's bounds are mapped through its scale and position, and a negative scale swaps the
    // edges: x 10, scaleX -2, bounds 0..5 give x1 10 and x2 0, so left 0 and width 10.
    double x1 = c->get_x() + b.x * c->get_scaleX(), x2 = c->get_x() + b.right() * c->get_scaleX();
    double y1 = c->get_y() + b.y * c->get_scaleY(), y2 = c->get_y() + b.bottom() * c->get_scaleY();
    r = r.unite({std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)});
  }
  return r;
}

bool DisplayObjectContainer::__hitTest(double stageX, double stageY) {
  if (!__insideScrollRect(stageX, stageY)) return false;
  // Only visible children count, and the first hit ends the search; this container's own scroll
  // rectangle clips every child.
  for (auto& c : children_)
    if (c->get_visible() && c->__hitTest(stageX, stageY)) return true;
  return false;
}

}  // namespace openfl::display
