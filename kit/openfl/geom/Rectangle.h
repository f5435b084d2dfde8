#pragma once

#include "openfl/geom/Point.h"

namespace openfl::geom {

struct Rectangle {
  double x = 0, y = 0, width = 0, height = 0;
  bool isEmpty() const { return width <= 0 || height <= 0; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  // The smallest rectangle holding both; an empty one adds nothing.
  Rectangle unite(const Rectangle& o) const;
};

}  // namespace openfl::geom
