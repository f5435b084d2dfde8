#pragma once
// Display objects form a tree under each window's stage.
//
// Construction is two-phase, so that an object can hand itself to the tree or
// to a listener while it is being built: the C++ constructor only sets member
// defaults, `__construct(...)` is the kit constructor's body (a subclass runs
// its base's `__construct` first), and the static `__new(...)` does both and
// returns the shared pointer. Properties are `get_name()`/`set_name(v)`
// pairs; setting anything that changes what is drawn marks the stage for a
// redraw.

#include <memory>
#include <optional>
#include <string>

#include "openfl/events/EventDispatcher.h"
#include "openfl/geom/Rectangle.h"

#define SNS_KIT_NEW(T)                                               \
  template <class... A>                                              \
  static std::shared_ptr<T> __new(A&&... a) {                        \
    auto o = std::make_shared<T>();                                  \
    o->__construct(std::forward<A>(a)...);                           \
    return o;                                                        \
  }

namespace openfl::display {

class DisplayObjectContainer;
class Stage;

class DisplayObject : public openfl::events::EventDispatcher {
public:
  SNS_KIT_NEW(DisplayObject)
  void __construct() {}

  std::optional<std::string> name;

  double get_x() const { return x_; }
  void set_x(double v);
  double get_y() const { return y_; }
  void set_y(double v);
  double get_scaleX() const { return scaleX_; }
  void set_scaleX(double v);
  double get_scaleY() const { return scaleY_; }
  void set_scaleY(double v);
  double get_alpha() const { return alpha_; }
  void set_alpha(double v);
  bool get_visible() const { return visible_; }
  void set_visible(bool v);
  // The local bounds times the scale; setting one changes the scale.
  virtual double get_width();
  virtual void set_width(double v);
  virtual double get_height();
  virtual void set_height(double v);
  // A window onto this object's own content: only what lies inside the
  // rectangle is drawn or hit, and the rectangle's top left shows at the
  // object's origin. Null: everything shows.
  std::optional<openfl::geom::Rectangle> get_scrollRect() const { return scrollRect_; }
  void set_scrollRect(const std::optional<openfl::geom::Rectangle>& v);

  std::shared_ptr<DisplayObjectContainer> get_parent() const { return parent_.lock(); }
  std::shared_ptr<Stage> get_stage() const;
  std::shared_ptr<DisplayObject> get_root() const;
  // The pointer position in this object's coordinates.
  double get_mouseX();
  double get_mouseY();

  // Bounds of this object's own content and children, in its own
  // coordinates (before its x, y and scale).
  virtual openfl::geom::Rectangle __getLocalBounds();
  // What shows of this object, in its own coordinates after the scroll
  // offset (before its x, y and scale): the scroll rectangle's size where
  // there is one, else the local bounds.
  openfl::geom::Rectangle __getVisibleBounds();
  // Whether a point in stage coordinates lies inside this object's scroll
  // rectangle; true without one.
  bool __insideScrollRect(double stageX, double stageY) const;
  // Whether a point in stage coordinates lies on something drawn here.
  virtual bool __hitTest(double stageX, double stageY);
  // Local to stage coordinates and back.
  openfl::geom::Point localToGlobal(const openfl::geom::Point& p) const;
  openfl::geom::Point globalToLocal(const openfl::geom::Point& p) const;

  // Events go through the capture phase from the stage down, the target, and
  // the bubbling phase back up when the event bubbles.
  bool dispatchEvent(const openfl::events::EventPtr& event) override;

  // Marks the stage this object is on as needing a redraw.
  void __setRenderDirty();

  // The tree's bookkeeping; only containers call these.
  void __setParent(const std::shared_ptr<DisplayObjectContainer>& parent);

protected:
  double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, alpha_ = 1;
  bool visible_ = true;
  std::optional<openfl::geom::Rectangle> scrollRect_;
  std::weak_ptr<DisplayObjectContainer> parent_;
};
using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

}  // namespace openfl::display
