#pragma once
// The embedded Electrolize font; its name is the family stored in the font data.

#include <memory>
#include <optional>
#include <string>

#include "openfl/text/Font.h"

namespace ui {

class ElectrolizeFont : public openfl::text::Font {
public:
  static std::optional<std::string> resourceName;

  void __construct();
  static std::shared_ptr<ElectrolizeFont> __new() {
    auto o = std::make_shared<ElectrolizeFont>();
    o->__construct();
    return o;
  }

  static void __register();
  static void __boot();
};

}  // namespace ui
