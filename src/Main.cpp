/*
 * Sets up the launcher's root object: Main stores up to four positional command-line values in
 * core::Config and then starts the update engine. DocumentClass wraps that set-up between joining
 * its parent and announcing ADDED_TO_STAGE.
 */
#include "Main.h"

#include "core/Config.h"
#include "lime/system/System.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"
#include "update/Patcher.h"

void Main::__construct() {
  Sprite::__construct();
  const std::vector<std::string> args = lime::system::System::arguments();
  // The first value is tested only for being there: an empty token is stored.
  if (args.empty()) throw runtime::Thrown(NO_ARGUMENTS);
  // Missing positions read as null: with args ["t", "en"], authToken is "t", language "en", and
  // country and entryTag stay null.
  auto at = [&](std::size_t i) -> std::optional<std::string> {
    if (i < args.size()) return args[i];
    return std::nullopt;
  };
  core::Config::authToken = at(0);
  core::Config::language = at(1);
  core::Config::country = at(2);
  core::Config::entryTag = at(3);
  // Called only after the four settings are stored.
  update::Patcher::load();
}

void Main::__register() { runtime::ClassBuilder<Main>("Main", runtime::requireClass("openfl.display.Sprite")); }

void DocumentClass::__construct(const std::shared_ptr<openfl::display::DisplayObjectContainer>& parent) {
  // On the display list before Main reads the command line.
  if (parent) parent->addChild(std::static_pointer_cast<DocumentClass>(shared_from_this()));
  Main::__construct();
  dispatchEvent(std::make_shared<openfl::events::Event>(openfl::events::Event::ADDED_TO_STAGE, false, false));
}

void DocumentClass::__register() {
  // Registered with Main as its base, so Main must already be registered.
  runtime::ClassBuilder<DocumentClass>("DocumentClass", runtime::requireClass("Main"))
      .constructor([](const runtime::Array& a) {
        return runtime::Dynamic(
            DocumentClass::__new(runtime::arg(a, 0).as<openfl::display::DisplayObjectContainer>()));
      });
}
