/*
 * Builds bitmap data from the embedded picture whose resource name __boot sets. The reflective
 * constructor passes the optional transparency and fill arguments through.
 */
#include "ui/LoadingScreen.h"

#include "lime/graphics/Image.h"
#include "openfl/utils/ByteArray.h"
#include "runtime/Reflect.h"
#include "runtime/Resources.h"

namespace ui {

std::optional<std::string> LoadingScreen::resourceName;

void LoadingScreen::__construct(int, int, std::optional<bool> transparent, std::optional<std::int32_t> fillColor) {
  // Starts at 0 by 0, so a failed load leaves an empty bitmap. An absent fill colour becomes -1,
  // which has all bits set once cast to 32 bits unsigned.
  BitmapData::__construct(0, 0, transparent.value_or(true), static_cast<std::uint32_t>(fillColor.value_or(-1)));
  auto bytes = openfl::utils::ByteArray::fromBytes(runtime::Resources::getBytes(resourceName.value_or("")));
  if (!bytes) return;
  __fromImage(lime::graphics::Image::fromBytes(bytes));
}

void LoadingScreen::__register() {
  runtime::ClassBuilder<LoadingScreen>("ui.LoadingScreen", runtime::requireClass("openfl.display.BitmapData"))
      .staticVar("resourceName", &resourceName)
      .constructor([](const runtime::Array& a) {
        // Treats a null argument like an omitted one, so the constructor's defaults apply to the
        // transparency flag and the fill colour.
        auto opt = [&](std::size_t i) {
          auto v = runtime::arg(a, i);
          return v.isNull() ? std::nullopt : std::optional<runtime::Dynamic>(v);
        };
        auto transparent = opt(2) ? std::optional<bool>(opt(2)->asBool()) : std::nullopt;
        auto fill = opt(3) ? std::optional<std::int32_t>(opt(3)->asInt()) : std::nullopt;
        return runtime::Dynamic(
            LoadingScreen::__new(runtime::arg(a, 0).asInt(), runtime::arg(a, 1).asInt(), transparent, fill));
      });
}

void LoadingScreen::__boot() { resourceName = "__ASSET__:bitmap_ui_LoadingScreen"; }

}  // namespace ui
