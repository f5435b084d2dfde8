#pragma once

#include <cstdint>
#include <memory>

#include "openfl/display/DisplayObjectContainer.h"

namespace openfl::display {

class Window;

// The root of one window's display list.
class Stage : public DisplayObjectContainer {
public:
  SNS_KIT_NEW(Stage)
  void __construct() { DisplayObjectContainer::__construct(); }

  int get_stageWidth() const;
  int get_stageHeight() const;
  std::uint32_t get_color() const { return color_; }
  void set_color(std::uint32_t rgb);
  std::shared_ptr<Window> get_window() const { return window_.lock(); }
  // The pointer in stage coordinates (relative to the native window).
  double __mouseX = 0, __mouseY = 0;

  // Whether uncaught errors are reported: on while a listener for
  // "uncaughtError" is registered here.
  bool __uncaughtErrorReportingEnabled() const { return hasEventListener("uncaughtError"); }
  // Dispatches "uncaughtError" with the value; unless a listener cancels it,
  // prints the value and throws it again. Returns when it was cancelled.
  void __handleError(const runtime::Dynamic& error);

  // Pointer input from the native window, in stage coordinates: hit tests
  // the display list and sends the mouse events.
  void __onMouseMove(double x, double y);
  // The pointer stands at this place while what lies under it may have
  // changed (a new layout, a moved window): what it is over hears mouseOut,
  // mouseOver and the rolls, as after a move, but no mouseMove is sent.
  void __onPointerStill(double x, double y);
  void __onMouseDown(double x, double y);
  void __onMouseUp(double x, double y);
  // A wheel turn at the pointer's place: positive `delta` scrolls up.
  void __onMouseWheel(int delta);
  // The pointer left the window: what it was over hears mouseOut and rollOut.
  void __onMouseLeave();
  // The topmost visible, mouse-enabled object under a stage point; the
  // stage itself when there is none.
  std::shared_ptr<InteractiveObject> __hitTestInteractive(double x, double y);
  // Whether the object under the pointer asks for the hand cursor.
  bool __wantsHandCursor() const;

  void __setWindow(const std::shared_ptr<Window>& w) { window_ = w; }
  bool __renderDirty = true;

private:
  // Hit tests the place and tells a change of the object under the pointer;
  // returns that object.
  std::shared_ptr<InteractiveObject> updatePointerTarget(double x, double y);
  void dispatchMouse(const std::shared_ptr<InteractiveObject>& target, const std::string& type, bool bubbles,
                     const runtime::ObjectPtr& related = nullptr, int delta = 0);
  std::weak_ptr<InteractiveObject> overTarget_, downTarget_;
  bool buttonDown_ = false;
  std::uint32_t color_ = 0xFFFFFF;
  std::weak_ptr<Window> window_;
};
using StagePtr = std::shared_ptr<Stage>;

}  // namespace openfl::display
