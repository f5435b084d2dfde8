/*
 * Declares Shape, a display object without children. It owns a Graphics built with this, so each
 * draw or clear marks the shape for re-rendering.
 */
#pragma once

#include "openfl/display/DisplayObject.h"
#include "openfl/display/Graphics.h"

namespace openfl::display {

class Shape : public DisplayObject {
public:
  SNS_KIT_NEW(Shape)
  void __construct() { DisplayObject::__construct(); }

  Graphics& get_graphics() { return graphics_; }

  openfl::geom::Rectangle __getLocalBounds() override;
  bool __hitTest(double stageX, double stageY) override;

private:
  Graphics graphics_{this};
};

}  // namespace openfl::display
