// The start-up chain of the two preloaders, as the application wires them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lime/utils/AssetLibrary.h"
#include "lime/utils/Preloader.h"
#include "openfl/Lib.h"
#include "openfl/display/Application.h"
#include "openfl/display/DefaultPreloader.h"
#include "openfl/display/Preloader.h"
#include "runtime/Dynamic.h"

using namespace openfl::display;
using openfl::events::Event;
using openfl::events::EventPtr;

namespace {

// Window attributes for a hidden, borderless, zero-sized window. The x and y positions are left
// null.
runtime::Dynamic attributes() {
  return runtime::Dynamic(runtime::makeObject({{"width", 0}, {"height", 0}, {"x", nullptr}, {"y", nullptr},
                                               {"borderless", true}, {"hidden", true}, {"title", "t"}}));
}

// Chooses what is handed to the openfl preloader: the default display, a plain sprite, a sprite
// that prevents COMPLETE, or nothing.
enum class DisplayKind { Default, Plain, CancelsComplete, None };

struct Case {
  const char* name;
  DisplayKind kind;
  // The expected result of `isDefaultPrevented` on the COMPLETE event the display received.
  bool prevented;
  std::vector<std::string> expected;
};

TEST(Preloader, CompletionChainRunsInsideLoadInOrder) {
  // The default display prevents COMPLETE itself yet still unloads and finishes. A test listener
  // that prevents it stops the chain after "complete". Without a display, starting completes at
  // once.
  const Case cases[] = {
      {"default display", DisplayKind::Default, true,
       {"progress 0/0", "app complete", "complete", "unload", "display removed", "preloader complete"}},
      {"plain display", DisplayKind::Plain, false,
       {"progress 0/0", "app complete", "complete", "unload", "display removed", "preloader complete"}},
      {"display cancels without unloading", DisplayKind::CancelsComplete, true,
       {"progress 0/0", "app complete", "complete"}},
      {"no display", DisplayKind::None, false, {"progress 0/0", "app complete", "preloader complete"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = std::make_shared<Application>();
    // Creating the window must make `Lib::current` the stage's first child, because the preloader
    // attaches its display there.
    app->createWindow(attributes());
    ASSERT_NE(openfl::Lib::current, nullptr);
    ASSERT_EQ(app->window->get_stage()->getChildAt(0), openfl::Lib::current);

    std::vector<std::string> seq;
    EventPtr complete;
    DisplayObjectPtr display;
    if (c.kind == DisplayKind::Default) display = DefaultPreloader::__new();
    if (c.kind == DisplayKind::Plain || c.kind == DisplayKind::CancelsComplete) display = Sprite::__new();
    if (c.kind == DisplayKind::CancelsComplete)
      display->addEventListener(Event::COMPLETE, [](const EventPtr& e) { e->preventDefault(); });
    // Constructing the preloader adds the display under `Lib::current`, as the check below
    // confirms.
    auto preloader = Preloader::__new(display);
    if (display) {
      EXPECT_EQ(display->get_parent(), std::static_pointer_cast<DisplayObjectContainer>(openfl::Lib::current));
      // Recorders go first, so that nested dispatches show in call order.
      display->addEventListener(Event::COMPLETE, [&](const EventPtr& e) {
        seq.push_back("complete");
        complete = e;
      }, false, 100);
      display->addEventListener(Event::UNLOAD, [&](const EventPtr&) { seq.push_back("unload"); }, false, 100);
      display->addEventListener(Event::REMOVED, [&](const EventPtr&) { seq.push_back("display removed"); }, false, 100);
    }
    // The lime preloader's progress is forwarded to the openfl preloader. An empty library reports
    // 0 of 0.
    app->preloader->onProgress.add([&](int loaded, int total) {
      seq.push_back("progress " + std::to_string(loaded) + "/" + std::to_string(total));
      preloader->update(loaded, total);
    });
    // Starting from the lime completion runs the whole chain synchronously inside `load`, so `seq`
    // is complete as soon as `load` returns.
    app->preloader->onComplete.add([&] {
      seq.push_back("app complete");
      preloader->start();
    });
    preloader->onComplete.add([&] { seq.push_back("preloader complete"); });
    app->preloader->addLibrary(std::make_shared<lime::utils::AssetLibrary>());
    app->preloader->load();
    EXPECT_EQ(seq, c.expected);
    if (display) {
      ASSERT_NE(complete, nullptr);
      EXPECT_TRUE(complete->bubbles);
      EXPECT_TRUE(complete->cancelable);
      EXPECT_EQ(complete->isDefaultPrevented(), c.prevented);
    }
    // In the two kinds that unload, the display has been removed from its parent by the end.
    if (c.kind == DisplayKind::Default || c.kind == DisplayKind::Plain) {
      EXPECT_EQ(display->get_parent(), nullptr);
    }
  }
}

// An UNLOAD sent before `start` must not complete. `start` completes exactly once, and calling it
// again does nothing.
TEST(Preloader, UnloadBeforeStartDoesNotComplete) {
  auto display = Sprite::__new();
  auto preloader = Preloader::__new(display);
  int completed = 0;
  preloader->onComplete.add([&] { ++completed; });
  display->dispatchEvent(std::make_shared<Event>(Event::UNLOAD));
  EXPECT_EQ(completed, 0);
  preloader->start();
  EXPECT_EQ(completed, 1);
  preloader->start();
  EXPECT_EQ(completed, 1);
}

// Only the first library has assets, so the total is 2. The unknown library name does not block
// completion. Across the two `load` calls progress is reported twice, but completion only once.
TEST(Preloader, AssetPreloaderSumsLibraryProgressAndCompletesOnce) {
  auto lib = std::make_shared<lime::utils::AssetLibrary>();
  lib->assetPaths = {"a", "b"};
  lime::utils::Preloader p;
  std::vector<std::string> seq;
  p.onProgress.add([&](int l, int t) { seq.push_back(std::to_string(l) + "/" + std::to_string(t)); });
  p.onComplete.add([&] { seq.push_back("done"); });
  p.addLibrary(lib);
  p.addLibrary(std::make_shared<lime::utils::AssetLibrary>());
  p.addLibraryName("no such library");
  p.load();
  p.load();
  EXPECT_EQ(seq, (std::vector<std::string>{"2/2", "2/2", "done"}));
  EXPECT_TRUE(p.get_complete());
}

// Listeners run in priority order: 5 first, then the default, then -1. The listener added with the
// once flag is dropped after its first dispatch.
TEST(KitEvent, ListenersRunByPriorityOnceAndUntilCancelled) {
  lime::app::Event<void(int)> ev;
  std::vector<std::string> seq;
  ev.add([&](int v) { seq.push_back("low " + std::to_string(v)); }, false, -1);
  ev.add([&](int v) { seq.push_back("once " + std::to_string(v)); }, true);
  ev.add([&](int v) { seq.push_back("high " + std::to_string(v)); }, false, 5);
  ev.dispatch(1);
  ev.dispatch(2);
  EXPECT_EQ(seq, (std::vector<std::string>{"high 1", "once 1", "low 1", "high 2", "low 2"}));

  seq.clear();
  // Kept in a named variable so the same listener can later be passed to `remove`. Its `cancel`
  // call skips every remaining listener and leaves `canceled` set.
  lime::app::Event<void(int)>::Listener stopper = [&](int) {
    seq.push_back("stopper");
    ev.cancel();
  };
  ev.add(stopper, false, 10);
  ev.dispatch(3);
  EXPECT_EQ(seq, (std::vector<std::string>{"stopper"}));
  EXPECT_TRUE(ev.canceled);
  ev.remove(stopper);
  seq.clear();
  ev.dispatch(4);
  EXPECT_EQ(seq, (std::vector<std::string>{"high 4", "low 4"}));
}

}  // namespace
