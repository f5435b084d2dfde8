/*
 * A plain 2D point whose public x and y are 0 unless given.
 */
#pragma once

#include "runtime/Dynamic.h"

namespace openfl::geom {

class Point : public runtime::Object {
public:
  Point() = default;
  Point(double x, double y) : x(x), y(y) {}
  double x = 0, y = 0;
};

}  // namespace openfl::geom
