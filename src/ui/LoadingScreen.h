#pragma once
// The game-update view's picture, decoded from the embedded PNG.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "openfl/display/BitmapData.h"

namespace ui {

class LoadingScreen : public openfl::display::BitmapData {
public:
  static std::optional<std::string> resourceName;

  // Width and height are ignored: the picture keeps its own size. A picture
  // that is missing or does not decode leaves the bitmap data 0 by 0.
  void __construct(int width, int height, std::optional<bool> transparent = std::nullopt,
                   std::optional<std::int32_t> fillColor = std::nullopt);
  template <class... A>
  static std::shared_ptr<LoadingScreen> __new(A&&... a) {
    auto o = std::make_shared<LoadingScreen>();
    o->__construct(std::forward<A>(a)...);
    return o;
  }

  static void __register();
  static void __boot();
};

}  // namespace ui
