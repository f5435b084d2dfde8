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
  // prints the value and its trace and throws it again.
  [[noreturn]] void __handleError(const runtime::Dynamic& error);

  void __setWindow(const std::shared_ptr<Window>& w) { window_ = w; }
  bool __renderDirty = true;

private:
  std::uint32_t color_ = 0xFFFFFF;
  std::weak_ptr<Window> window_;
};
using StagePtr = std::shared_ptr<Stage>;

}  // namespace openfl::display
