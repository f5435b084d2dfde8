/*
 * Computes the smallest rectangle holding two others, where an empty one (width or height at most
 * 0) drops out.
 */
#include "openfl/geom/Rectangle.h"

#include <algorithm>

namespace openfl::geom {

Rectangle Rectangle::unite(const Rectangle& o) const {
  if (o.isEmpty()) return *this;
  if (isEmpty()) return o;
  double l = std::min(x, o.x), t = std::min(y, o.y);
  double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
  return {l, t, r - l, b - t};
}

}  // namespace openfl::geom
