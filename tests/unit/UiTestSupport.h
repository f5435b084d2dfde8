#pragma once
// A root stage of a chosen size for the views, the asset store pointed at
// the source tree's images, and pixels of what a stage shows.

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "TestRegistry.h"
#include "native/Renderer.h"
#include "openfl/Lib.h"
#include "openfl/display/Application.h"
#include "openfl/display/Sprite.h"
#include "openfl/display/Stage.h"
#include "openfl/display/Window.h"
#include "openfl/events/MouseEvent.h"
#include "openfl/utils/Assets.h"

namespace testing_support {

// The application's one window; its stage is Lib::current's. Each call
// empties the root and sizes the window (and so the stage).
inline openfl::display::WindowPtr rootWindow(int width, int height) {
  static std::shared_ptr<openfl::display::Application> app;
  static openfl::display::WindowPtr window;
  if (!window) {
    registerClassesOnce();
    openfl::utils::Assets::__setRootDirectory(std::string(SNS_SOURCE_DIR) + "/");
    app = std::make_shared<openfl::display::Application>();
    // The launcher's storage folder comes from these two.
    app->setMeta("company", "Orlune");
    app->setMeta("file", "SNS-Desktop");
    window = app->createWindow(runtime::Dynamic(runtime::makeObject(
        {{"width", width}, {"height", height}, {"borderless", true}, {"hidden", true}})));
  }
  window->set_width(width);
  window->set_height(height);
  while (openfl::Lib::current->get_numChildren() > 0) openfl::Lib::current->removeChildAt(0);
  return window;
}

inline openfl::display::StagePtr rootStage(int width, int height) { return rootWindow(width, height)->get_stage(); }

// What the stage shows, as 0xRRGGBB of opaque pixels.
class Picture {
public:
  explicit Picture(openfl::display::Stage& stage) : surface_(kit::native::renderStageToSurface(stage)) {
    cairo_surface_flush(surface_);
  }
  ~Picture() { cairo_surface_destroy(surface_); }
  Picture(const Picture&) = delete;

  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }
  std::uint32_t rgb(int x, int y) const {
    auto* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  }
  // Kept beside the build for a person to look at.
  void save(const std::string& name) const {
    auto dir = std::filesystem::path(SNS_BUILD_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    kit::native::writeSurfaceToPng(surface_, (dir / name).string());
  }

private:
  cairo_surface_t* surface_;
};

// The pointer events a press and release (a click) sends to one object.
inline void press(const openfl::display::DisplayObjectPtr& o) {
  o->dispatchEvent(std::make_shared<openfl::events::MouseEvent>(openfl::events::MouseEvent::MOUSE_DOWN));
}
inline void release(const openfl::display::DisplayObjectPtr& o) {
  o->dispatchEvent(std::make_shared<openfl::events::MouseEvent>(openfl::events::MouseEvent::MOUSE_UP));
}
inline void click(const openfl::display::DisplayObjectPtr& o) {
  press(o);
  release(o);
}
inline void pointerOver(const openfl::display::DisplayObjectPtr& o) {
  o->dispatchEvent(std::make_shared<openfl::events::MouseEvent>(openfl::events::MouseEvent::MOUSE_OVER));
}
inline void pointerOut(const openfl::display::DisplayObjectPtr& o) {
  o->dispatchEvent(std::make_shared<openfl::events::MouseEvent>(openfl::events::MouseEvent::MOUSE_OUT));
}

}  // namespace testing_support
