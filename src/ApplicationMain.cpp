/*
 * Drives start-up from the entry point to the event loop. main exposes create as a callable entry
 * and then calls it with a null config. create sets up the default assets, the metadata and the
 * main window from __windowAttributes, overridden by __applyConfig and the command line, then
 * chains the preloaders so that their completion calls start. start places a DocumentClass on the
 * stage and, when the stage reports uncaught errors, routes any failure to its handler.
 */
#include "ApplicationMain.h"

#include "Main.h"
#include "ManifestResources.h"
#include "lime/system/System.h"
#include "lime/utils/AssetLibrary.h"
#include "lime/utils/Preloader.h"
#include "openfl/Lib.h"
#include "openfl/display/Application.h"
#include "openfl/display/DefaultPreloader.h"
#include "openfl/display/Preloader.h"
#include "openfl/display/Sprite.h"
#include "openfl/display/Stage.h"
#include "openfl/display/Window.h"
#include "openfl/events/FullScreenEvent.h"
#include "runtime/Function.h"
#include "runtime/Thrown.h"
#include "runtime/Reflect.h"

using runtime::Dynamic;

namespace {

const std::pair<const char*, const char*> kMetadata[] = {
    {"build", "622"},
    {"company", "Orlune"},
    {"file", "SNS-Desktop"},
    {"name", "Solvara:Nebular Strife"},
    {"packageName", "com.orlune.Solvara"},
    {"version", "1.0.0"},
};

const char* const kTitle = "Solvara:Nebular Strife";

}  // namespace

runtime::AnonObjectPtr ApplicationMain::__windowAttributes() {
  auto context = runtime::makeObject({
      {"antialiasing", 0},
      {"background", 0},
      {"colorDepth", 32},
      {"depth", true},
      {"hardware", true},
      {"stencil", true},
      {"type", Dynamic()},
      {"vsync", false},
  });
  auto attributes = runtime::makeObject({
      {"allowHighDPI", false},
      {"alwaysOnTop", false},
      {"borderless", true},
      {"element", Dynamic()},
      {"frameRate", 60},
      {"fullscreen", false},
      {"height", 0},
      {"hidden", false},
      {"maximized", false},
      {"minimized", false},
      {"parameters", Dynamic(runtime::makeObject())},
      {"resizable", true},
      {"title", kTitle},
      {"width", 0},
      {"x", Dynamic()},
      {"y", Dynamic()},
  });
  // The context record hangs under the "context" field, so __applyConfig reaches it as a nested
  // object of the attributes.
  attributes->set("context", Dynamic(context));
  return attributes;
}

void ApplicationMain::__applyConfig(const runtime::AnonObjectPtr& attributes, const runtime::Dynamic& config) {
  if (config.isNull()) return;
  // Fields that neither record has are dropped; for example {width: 800, vsync: true} sets width
  // on the attributes and vsync on the context.
  for (auto& name : runtime::Reflect::fields(config)) {
    Dynamic value = runtime::Reflect::field(config, name);
    // Looked up per field: a "context" field replaces the whole record.
    auto context = attributes->get("context").asObject();
    if (attributes->has(name))
      attributes->set(name, value);
    else if (context && context->has(name))
      context->set(name, value);
  }
}

void ApplicationMain::main() {
  lime::system::System::__registerEntryPoint(
      "SNS-Desktop", Dynamic(runtime::makeFunction(1, [](const runtime::Array& a) {
        create(runtime::arg(a, 0));
        return Dynamic();
      })));
  // The direct start passes a null config, which init and __applyConfig both treat as no
  // overrides.
  create(Dynamic());
}

void ApplicationMain::create(const runtime::Dynamic& config) {
  auto app = std::make_shared<openfl::display::Application>();
  // Run first, so the preload lists and the root path are fresh before they are read below.
  ManifestResources::init(config);
  for (auto& [key, value] : kMetadata) app->setMeta(key, value);

  auto attributes = __windowAttributes();
  // The overrides and the command-line arguments are applied only while the application has no
  // window; otherwise the attributes reach createWindow as built.
  if (!app->window) {
    __applyConfig(attributes, config);
    lime::system::System::__parseArguments(Dynamic(attributes));
  }
  app->createWindow(Dynamic(attributes));

  auto display = openfl::display::DefaultPreloader::__new();
  auto preloader = std::make_shared<openfl::display::Preloader>(display);
  // The application's preloader drives the display one, and it is the display one's completion,
  // not the application's, that calls start.
  app->preloader->onProgress.add([preloader](int loaded, int total) { preloader->update(loaded, total); });
  app->preloader->onComplete.add([preloader] { preloader->start(); });
  // The stage is taken now, not when the event fires.
  auto stage = app->window->get_stage();
  preloader->onComplete.add([stage] { start(stage); });

  for (auto& library : *ManifestResources::preloadLibraries)
    app->preloader->addLibrary(library.as<lime::utils::AssetLibrary>());
  for (auto& name : *ManifestResources::preloadLibraryNames) app->preloader->addLibraryName(runtime::Std::string(name));
  app->preloader->load();

  // exec returns only when the loop ends, and its code becomes the process exit code.
  lime::system::System::exit(app->exec());
}

void ApplicationMain::start(const std::shared_ptr<openfl::display::Stage>& stage) {
  auto steps = [&stage] {
    auto current = std::dynamic_pointer_cast<openfl::display::DisplayObjectContainer>(stage->getChildAt(0));
    // The stage's first child is reused as the parent when it is a container; otherwise a new
    // MovieClip is added and used.
    if (!current) {
      auto clip = openfl::display::MovieClip::__new();
      stage->addChild(clip);
      current = clip;
    }
    // Constructing the document object adds it to current and runs Main's set-up, which reads the
    // command line and starts the update engine.
    DocumentClass::__new(current);
    stage->dispatchEvent(std::make_shared<openfl::events::Event>(openfl::events::Event::RESIZE, false, false));
    auto window = stage->get_window();
    if (window && window->get_fullscreen())
      stage->dispatchEvent(
          std::make_shared<openfl::events::FullScreenEvent>("fullScreen", false, false, true, true));
  };
  // Without uncaught error reporting nothing is caught here, and a failure propagates out of the
  // preloader's completion call.
  if (!stage->__uncaughtErrorReportingEnabled()) {
    steps();
    return;
  }
  // Whatever was thrown takes the same road; a value the runtime does not
  // know is reported as null, as the process entry shows it.
  try {
    steps();
  } catch (const runtime::Thrown& t) {
    stage->__handleError(t.value());
  } catch (const std::exception& e) {
    stage->__handleError(Dynamic(std::string(e.what())));
  } catch (...) {
    stage->__handleError(Dynamic());
  }
}

void ApplicationMain::__register() {
  runtime::ClassBuilder<ApplicationMain>("ApplicationMain")
      .staticMethod("main", 0,
                    [](const runtime::Array&) {
                      main();
                      return Dynamic();
                    })
      .staticMethod("create", 1,
                    [](const runtime::Array& a) {
                      create(runtime::arg(a, 0));
                      return Dynamic();
                    })
      .staticMethod("start", 1, [](const runtime::Array& a) {
        start(runtime::arg(a, 0).as<openfl::display::Stage>());
        return Dynamic();
      });
}
