/*
 * Shape bounds come from its drawing commands alone; hit testing uses DisplayObject's.
 */
#include "openfl/display/Shape.h"

namespace openfl::display {

openfl::geom::Rectangle Shape::__getLocalBounds() { return graphics_.__bounds(); }

bool Shape::__hitTest(double stageX, double stageY) { return DisplayObject::__hitTest(stageX, stageY); }

}  // namespace openfl::display
