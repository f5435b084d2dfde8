#include "ui/OpenSansFont.h"

#include "runtime/Reflect.h"
#include "runtime/Resources.h"

namespace ui {

std::optional<std::string> OpenSansFont::resourceName;

void OpenSansFont::__construct() {
  // A null name: the font takes the family name from its data.
  fontName.reset();
  __fromBytes(runtime::Resources::getBytes(resourceName.value_or("")));
}

void OpenSansFont::__register() {
  runtime::ClassBuilder<OpenSansFont>("ui.OpenSansFont", runtime::requireClass("openfl.text.Font"))
      .staticVar("resourceName", &resourceName)
      .constructor([](const runtime::Array&) { return runtime::Dynamic(OpenSansFont::__new()); });
}

void OpenSansFont::__boot() { resourceName = "LIME_font_ui_OpenSansFont"; }

}  // namespace ui
