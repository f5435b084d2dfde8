/*
 * Sprite bounds unite its own drawing with its children's. A hit test rejects points outside the
 * scroll rectangle, then tries the children, then the drawing bounds in local coordinates. Right
 * and bottom edges are excluded, so a 10-wide rect at x=0 is hit from 0 up to, but not including,
 * 10.
 */
#include "openfl/display/Sprite.h"

namespace openfl::display {

openfl::geom::Rectangle Sprite::__getLocalBounds() {
  return graphics_.__bounds().unite(DisplayObjectContainer::__getLocalBounds());
}

bool Sprite::__hitTest(double stageX, double stageY) {
  if (!__insideScrollRect(stageX, stageY)) return false;
  if (DisplayObjectContainer::__hitTest(stageX, stageY)) return true;
  auto b = graphics_.__bounds();
  if (b.isEmpty()) return false;
  auto p = globalToLocal({stageX, stageY});
  return p.x >= b.x && p.x < b.right() && p.y >= b.y && p.y < b.bottom();
}

}  // namespace openfl::display
