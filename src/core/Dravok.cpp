#include "core/Dravok.h"

#include "openfl/display/Sprite.h"
#include "runtime/Reflect.h"
#include "ui/UpdaterUI.h"

namespace core {

void Dravok::start(const std::shared_ptr<openfl::display::Sprite>& container) {
  // The view places itself and hands itself to the update engine.
  ui::UpdaterUI::__new(container);
}

void Dravok::__register() {
  runtime::ClassBuilder<Dravok>("core.Dravok").staticMethod("start", 1, [](const runtime::Array& a) {
    start(runtime::arg(a, 0).as<openfl::display::Sprite>());
    return runtime::Dynamic();
  });
}

}  // namespace core
