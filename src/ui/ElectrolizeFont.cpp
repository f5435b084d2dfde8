#include "ui/ElectrolizeFont.h"

#include "runtime/Reflect.h"
#include "runtime/Resources.h"

namespace ui {

std::optional<std::string> ElectrolizeFont::resourceName;

void ElectrolizeFont::__construct() {
  // A null name: the font takes the family name from its data.
  fontName.reset();
  __fromBytes(runtime::Resources::getBytes(resourceName.value_or("")));
}

void ElectrolizeFont::__register() {
  runtime::ClassBuilder<ElectrolizeFont>("ui.ElectrolizeFont", runtime::requireClass("openfl.text.Font"))
      .staticVar("resourceName", &resourceName)
      .constructor([](const runtime::Array&) { return runtime::Dynamic(ElectrolizeFont::__new()); });
}

void ElectrolizeFont::__boot() { resourceName = "LIME_font_ui_ElectrolizeFont"; }

}  // namespace ui
