/*
 * Declares Sprite as a container with its own Graphics plus two cursor flags; Stage asks for a
 * hand cursor only when both buttonMode and useHandCursor are true on the target or an ancestor
 * Sprite. MovieClip derives from Sprite and adds no members.
 */
#pragma once

#include "openfl/display/DisplayObjectContainer.h"
#include "openfl/display/Graphics.h"

namespace openfl::display {

class Sprite : public DisplayObjectContainer {
public:
  SNS_KIT_NEW(Sprite)
  void __construct() { DisplayObjectContainer::__construct(); }

  Graphics& get_graphics() { return graphics_; }
  bool buttonMode = false;
  bool useHandCursor = true;

  openfl::geom::Rectangle __getLocalBounds() override;
  bool __hitTest(double stageX, double stageY) override;

private:
  Graphics graphics_{this};
};
using SpritePtr = std::shared_ptr<Sprite>;

class MovieClip : public Sprite {
public:
  SNS_KIT_NEW(MovieClip)
  void __construct() { Sprite::__construct(); }
};

}  // namespace openfl::display
