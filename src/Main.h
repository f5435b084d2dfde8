#pragma once
// The launcher's own work begins here: the command line goes into the
// settings record and the update engine starts.

#include "openfl/display/Sprite.h"

class Main : public openfl::display::Sprite {
public:
  SNS_KIT_NEW(Main)
  void __construct();

  inline static const char* const NO_ARGUMENTS = "Error loading the game";

  static void __register();
};

// The root display object that start-up puts on the stage.
class DocumentClass : public Main {
public:
  SNS_KIT_NEW(DocumentClass)
  void __construct(const std::shared_ptr<openfl::display::DisplayObjectContainer>& parent);

  static void __register();
};
