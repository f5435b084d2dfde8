// Command-line window options, entry points and the application's exit.
#include <gtest/gtest.h>

#include "lime/system/System.h"
#include "openfl/display/Application.h"
#include "platform/Process.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"

using lime::system::System;
using runtime::Dynamic;

namespace {

// The attribute record the launcher builds, with its context.
runtime::AnonObjectPtr record() {
  // The nested context holds the rendering attributes; cases marked inContext are read from here,
  // not from the outer record. It has no "version" key, so the version cases show that the parser
  // adds a key that was absent.
  auto context = runtime::makeObject({{"antialiasing", 0}, {"background", 0}, {"colorDepth", 32}, {"depth", true},
                                      {"hardware", true}, {"stencil", true}, {"type", nullptr}, {"vsync", false}});
  return runtime::makeObject({{"allowHighDPI", false}, {"alwaysOnTop", false}, {"borderless", true},
                              {"element", nullptr}, {"frameRate", 60}, {"fullscreen", false}, {"height", 0},
                              {"hidden", false}, {"maximized", false}, {"minimized", false},
                              {"parameters", runtime::makeObject()}, {"resizable", true},
                              {"title", "Solvara:Nebular Strife"}, {"width", 0}, {"x", nullptr}, {"y", nullptr},
                              {"context", context}});
}

// One option: the argument, the attribute it should set, whether that attribute lives in the
// context, and the value expected with its kind.
struct OptionCase {
  const char* argument;
  const char* field;
  bool inContext;
  Dynamic expected;
};

TEST(System, ParseArgumentsAppliesEveryWindowOption) {
  // Some pairs are aliases for one attribute: depth and depth-buffer, stencil and stencil-buffer,
  // render-type and renderer, render-version and renderer-version.
  const OptionCase cases[] = {
      {"--window-allow-high-dpi=true", "allowHighDPI", false, true},
      {"--window-always-on-top=true", "alwaysOnTop", false, true},
      {"--window-antialiasing=4", "antialiasing", true, 4},
      {"--window-background=0x353535", "background", true, 0x353535},
      {"--window-borderless=false", "borderless", false, false},
      {"--window-colorDepth=16", "colorDepth", true, 16},
      {"--window-depth=false", "depth", true, false},
      {"--window-depth-buffer=false", "depth", true, false},
      {"--window-fullscreen=true", "fullscreen", false, true},
      {"--window-hardware=false", "hardware", true, false},
      {"--window-height=600", "height", false, 600},
      {"--window-hidden=true", "hidden", false, true},
      {"--window-maximized=true", "maximized", false, true},
      {"--window-minimized=true", "minimized", false, true},
      {"--window-render-type=opengl", "type", true, "opengl"},
      {"--window-renderer=cairo", "type", true, "cairo"},
      {"--window-render-version=2", "version", true, "2"},
      {"--window-renderer-version=3", "version", true, "3"},
      {"--window-resizable=false", "resizable", false, false},
      {"--window-stencil=false", "stencil", true, false},
      {"--window-stencil-buffer=false", "stencil", true, false},
      {"--window-vsync=true", "vsync", true, true},
      {"--window-width=800", "width", false, 800},
      {"--window-x=-20", "x", false, -20},
      {"--window-y=40", "y", false, 40},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.argument);
    // A fresh record for each case, so an attribute set by an earlier case cannot pass for this
    // one's result.
    auto r = record();
    // The argument list is replaced, not appended to, before each parse.
    System::__setArguments({c.argument});
    System::__parseArguments(Dynamic(r));
    auto target = c.inContext ? r->get("context").asObject() : r;
    auto v = target->get(c.field);
    // The kind is checked apart from equality: render-version=2 must give the string "2", while
    // antialiasing=4 and the hex background must give integers.
    EXPECT_EQ(v.kind(), c.expected.kind());
    EXPECT_EQ(v, c.expected);
    // A recognised window option is applied only to the attribute, never copied into parameters.
    EXPECT_EQ(r->get("parameters").asObject()->size(), 0u);
  }
}

TEST(System, ValuesThatDoNotReadAsTheTypeLeaveTheAttribute) {
  // A width that is not a number, a boolean spelled "yes" and an empty x value are each ignored,
  // so width stays 0, borderless true and x null.
  const char* args[] = {"--window-width=wide", "--window-borderless=yes", "--window-x="};
  for (auto a : args) {
    SCOPED_TRACE(a);
    auto r = record();
    System::__setArguments({a});
    System::__parseArguments(Dynamic(r));
    EXPECT_EQ(r->get("width"), Dynamic(0));
    EXPECT_EQ(r->get("borderless"), Dynamic(true));
    EXPECT_TRUE(r->get("x").isNull());
  }
}

TEST(System, OtherNameValueArgumentsGoToParametersFirstWins) {
  auto r = record();
  r->get("parameters").asObject()->set("kept", "old");
  // Traced: "token123" and "en" have no '=' and are skipped; "lang=de" is stored and "lang=fr" is
  // dropped because lang exists; "kept=new" loses to the preset "old"; "=nameless" has no name;
  // the window option sets width. That leaves two parameters.
  System::__setArguments({"token123", "en", "lang=de", "lang=fr", "kept=new", "=nameless", "--window-width=640"});
  System::__parseArguments(Dynamic(r));
  auto p = r->get("parameters").asObject();
  EXPECT_EQ(p->get("lang"), Dynamic("de"));
  EXPECT_EQ(p->get("kept"), Dynamic("old"));
  EXPECT_EQ(p->size(), 2u);
  EXPECT_EQ(r->get("width"), Dynamic(640));
  // arguments() still returns all seven raw strings; parsing does not remove the ones it used.
  EXPECT_EQ(System::arguments().size(), 7u);
}

TEST(System, LaterOptionOverridesEarlierOne) {
  auto r = record();
  // Window options are applied in order, so the last one wins, unlike parameters, where the first
  // one wins.
  System::__setArguments({"--window-width=640", "--window-width=1024"});
  System::__parseArguments(Dynamic(r));
  EXPECT_EQ(r->get("width"), Dynamic(1024));
}

TEST(System, EntryPointsAreStoredByName) {
  auto fn = runtime::makeFunction(1, [](const runtime::Array&) { return Dynamic(); });
  System::__registerEntryPoint("SNS-Desktop", Dynamic(fn));
  EXPECT_EQ(System::__entryPoint("SNS-Desktop"), Dynamic(fn));
  // An unregistered name gives a null Dynamic rather than an error.
  EXPECT_TRUE(System::__entryPoint("other").isNull());
}

TEST(System, ExitDispatchesOnExitThenEndsTheProcessUnlessCancelled) {
  auto app = std::make_shared<openfl::display::Application>();
  // System::exit reaches the application's onExit through Application::current, so it is set
  // first.
  openfl::display::Application::current = app;
  std::vector<std::string> seq;
  // The hook stands in for ending the process, so the test keeps running and can record the exit
  // after onExit.
  platform::setExitHook([&](int code) { seq.push_back("exit " + std::to_string(code)); });
  lime::app::Event<void(int)>::Listener record = [&](int code) { seq.push_back("onExit " + std::to_string(code)); };
  app->onExit.add(record);
  System::exit(3);
  EXPECT_EQ(seq, (std::vector<std::string>{"onExit 3", "exit 3"}));

  seq.clear();
  // This listener is added with priority 1 and cancels the event. The empty sequence shows that
  // both the other listener and the exit were skipped.
  app->onExit.add([&](int) { app->onExit.cancel(); }, false, 1);
  System::exit(4);
  EXPECT_EQ(seq, (std::vector<std::string>{}));
  // The hook and the current application are global, so they are reset for the tests that follow.
  platform::setExitHook(nullptr);
  openfl::display::Application::current = nullptr;
}

}  // namespace
