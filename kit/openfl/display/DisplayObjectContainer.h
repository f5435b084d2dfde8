#pragma once

#include <vector>

#include "openfl/display/InteractiveObject.h"

namespace openfl::display {

class DisplayObjectContainer : public InteractiveObject {
public:
  SNS_KIT_NEW(DisplayObjectContainer)
  void __construct() { InteractiveObject::__construct(); }

  // Adds on top; a child that is already here moves to the top. Dispatches
  // "added" (bubbling) and, when this container is on a stage,
  // "addedToStage" to the child and its descendants.
  DisplayObjectPtr addChild(const DisplayObjectPtr& child);
  DisplayObjectPtr addChildAt(const DisplayObjectPtr& child, int index);
  // Ignores null and a child of another parent.
  DisplayObjectPtr removeChild(const DisplayObjectPtr& child);
  DisplayObjectPtr removeChildAt(int index);
  DisplayObjectPtr getChildAt(int index) const;  // null when out of range
  DisplayObjectPtr getChildByName(const std::string& name) const;
  int getChildIndex(const DisplayObjectPtr& child) const;
  bool contains(const DisplayObjectPtr& child) const;
  int get_numChildren() const { return static_cast<int>(children_.size()); }
  const std::vector<DisplayObjectPtr>& __children() const { return children_; }

  bool mouseChildren = true;

  openfl::geom::Rectangle __getLocalBounds() override;
  bool __hitTest(double stageX, double stageY) override;

protected:
  std::vector<DisplayObjectPtr> children_;
};

}  // namespace openfl::display
