// The stage: uncaught-error reporting and pointer input with hit testing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"
#include "openfl/display/Stage.h"
#include "openfl/events/MouseEvent.h"
#include "openfl/events/UncaughtErrorEvent.h"
#include "openfl/text/TextField.h"
#include "runtime/Std.h"
#include "runtime/Thrown.h"

using namespace openfl::display;
using openfl::events::EventPtr;
using openfl::events::MouseEvent;

namespace {

// The green fill gives the sprite its hit area. It is drawn at the local origin and placed through
// x and y.
std::shared_ptr<Sprite> sprite(const std::string& name, double x, double y, double w, double h) {
  auto s = Sprite::__new();
  s->name = name;
  s->set_x(x);
  s->set_y(y);
  s->get_graphics().beginFill(0x00FF00);
  s->get_graphics().drawRect(0, 0, w, h);
  return s;
}

// Error reporting is on only while an uncaughtError listener is registered. `__handleError` sends
// the value to the listeners, then throws it again as `runtime::Thrown` unless a listener prevents
// the default. A number is reported in string form, so 7 becomes "7".
TEST(StageErrors, HandleErrorReportsToListenersAndRethrowsUnlessCancelled) {
  auto stage = Stage::__new();
  EXPECT_FALSE(stage->__uncaughtErrorReportingEnabled());
  std::vector<std::string> seen;
  bool cancel = false;
  openfl::events::Listener l = [&](const EventPtr& e) {
    auto u = std::dynamic_pointer_cast<openfl::events::UncaughtErrorEvent>(e);
    ASSERT_NE(u, nullptr);
    seen.push_back(runtime::Std::string(u->error));
    if (cancel) e->preventDefault();
  };
  stage->addEventListener("uncaughtError", l);
  EXPECT_TRUE(stage->__uncaughtErrorReportingEnabled());

  try {
    stage->__handleError(runtime::Dynamic("Error loading the game"));
    ADD_FAILURE() << "not thrown again";
  } catch (const runtime::Thrown& t) {
    EXPECT_EQ(t.value(), runtime::Dynamic("Error loading the game"));
  }
  cancel = true;
  EXPECT_NO_THROW(stage->__handleError(runtime::Dynamic(7)));
  EXPECT_EQ(seen, (std::vector<std::string>{"Error loading the game", "7"}));

  stage->removeEventListener("uncaughtError", l);
  EXPECT_FALSE(stage->__uncaughtErrorReportingEnabled());
}

// Two sprites, one inside the other, each recording the events aimed at it.
struct Scene {
  StagePtr stage = Stage::__new();
  // The back sprite covers stage 0 to 200. The front sprite, its child, covers stage 50 to 100.
  std::shared_ptr<Sprite> back = sprite("back", 0, 0, 200, 200);
  std::shared_ptr<Sprite> front = sprite("front", 50, 50, 50, 50);
  std::vector<std::string> seen;

  Scene() {
    stage->name = "stage";
    stage->addChild(back);
    back->addChild(front);
    // The stage, back and front each record all seven mouse event types.
    for (auto& o : std::vector<DisplayObjectPtr>{stage, back, front})
      for (auto type : {"mouseDown", "mouseUp", "click", "mouseOver", "mouseOut", "rollOver", "rollOut"})
        o->addEventListener(type, record(*o->name));
  }
  // The target check skips the copies that reach parents while bubbling. Local coordinates are
  // truncated to integers.
  openfl::events::Listener record(std::string who) {
    return [this, who](const EventPtr& e) {
      auto m = std::dynamic_pointer_cast<MouseEvent>(e);
      // Each event once, where it is aimed.
      if (e->currentTarget != e->target) return;
      seen.push_back(who + ":" + e->type + " " + std::to_string(int(m->localX)) + "," + std::to_string(int(m->localY)));
    };
  }
};

TEST(StageMouse, PressAndReleaseOnTheTopmostObjectClickIt) {
  Scene scene;
  // (60,70) lies on the front sprite, whose local point is (10,20). Releasing on the same object
  // adds a click at the release point.
  scene.stage->__onMouseDown(60, 70);
  scene.stage->__onMouseUp(61, 71);
  EXPECT_EQ(scene.seen, (std::vector<std::string>{"front:mouseDown 10,20", "front:mouseUp 11,21", "front:click 11,21"}));
  EXPECT_DOUBLE_EQ(scene.stage->__mouseX, 61);
  EXPECT_DOUBLE_EQ(scene.front->get_mouseX(), 11);
}

// Phase 3 is bubbling. The stage sees stage coordinates and `buttonDown` set.
TEST(StageMouse, EventsBubbleToTheParentsWithStageCoordinates) {
  Scene scene;
  std::vector<std::string> bubbled;
  scene.stage->addEventListener("mouseDown", [&](const EventPtr& e) {
    auto m = std::dynamic_pointer_cast<MouseEvent>(e);
    bubbled.push_back(std::to_string(e->eventPhase) + " " + std::to_string(int(m->stageX)) + "," +
                      std::to_string(int(m->stageY)) + (m->buttonDown ? " down" : ""));
  });
  scene.stage->__onMouseDown(60, 70);
  EXPECT_EQ(bubbled, (std::vector<std::string>{"3 60,70 down"}));
}

// The release lands on the back sprite, so it gets the mouseUp, and no click follows because the
// press was on the front.
TEST(StageMouse, ReleaseElsewhereIsNoClick) {
  Scene scene;
  scene.stage->__onMouseDown(60, 70);
  scene.stage->__onMouseUp(150, 150);
  EXPECT_EQ(scene.seen, (std::vector<std::string>{"front:mouseDown 10,20", "back:mouseUp 150,150"}));
}

TEST(StageMouse, MovingAcrossObjectsSendsOverOutAndRollEvents) {
  Scene scene;
  scene.stage->__onMouseMove(150, 150);
  scene.stage->__onMouseMove(60, 60);
  scene.stage->__onMouseMove(300, 300);
  // The first move reaches back, so rollOver goes outer first, stage then back. Moving onto front
  // sends rollOver to front only, since back is still under the pointer. Moving to 300,300 sends
  // rollOut inner first with front's local (250,250), and the stage, though still rolled over,
  // gets mouseOver.
  EXPECT_EQ(scene.seen, (std::vector<std::string>{
                      "back:mouseOver 150,150", "stage:rollOver 150,150", "back:rollOver 150,150",
                      "back:mouseOut 60,60", "front:mouseOver 10,10", "front:rollOver 10,10",
                      "front:mouseOut 250,250", "front:rollOut 250,250", "back:rollOut 300,300",
                      "stage:mouseOver 300,300"}));
  scene.seen.clear();
  scene.stage->__onMouseMove(60, 60);
  scene.seen.clear();
  // Leaving uses the last position and rolls out of every object, innermost first, the stage
  // included.
  scene.stage->__onMouseLeave();  // out of the window
  EXPECT_EQ(scene.seen, (std::vector<std::string>{"front:mouseOut 10,10", "front:rollOut 10,10",
                                                  "back:rollOut 60,60", "stage:rollOut 60,60"}));
}

// `__onPointerStill` hit-tests again at the same point without sending mouseMove. With front moved
// to x 120, the point 60 has local x -60. The second call changes nothing and sends nothing.
TEST(StageMouse, AStillPointerFollowsWhatMovesUnderIt) {
  Scene scene;
  int moves = 0;
  scene.stage->addEventListener("mouseMove", [&](const EventPtr&) { ++moves; });
  scene.stage->__onMouseMove(60, 60);
  scene.seen.clear();
  moves = 0;
  // The front sprite moves away from the pointer, and back under it.
  scene.front->set_x(120);
  scene.stage->__onPointerStill(60, 60);
  scene.stage->__onPointerStill(60, 60);  // nothing changed since
  scene.front->set_x(50);
  scene.stage->__onPointerStill(60, 60);
  EXPECT_EQ(scene.seen, (std::vector<std::string>{"front:mouseOut -60,10", "front:rollOut -60,10",
                                                  "back:mouseOver 60,60", "back:mouseOut 60,60",
                                                  "front:mouseOver 10,10", "front:rollOver 10,10"}));
  EXPECT_EQ(moves, 0);
}

struct HitCase {
  const char* name;
  std::function<void(Scene&)> setup;
  const char* expected;
};

// Each case builds a fresh Scene. The outer scene is used only for the last check, where 500,500
// misses both sprites and hits the stage.
TEST(StageMouse, HitTestingFindsTheTopmostVisibleEnabledObject) {
  Scene scene;
  const HitCase cases[] = {
      {"front", [](Scene&) {}, "front"},
      {"invisible front", [](Scene& f) { f.front->set_visible(false); }, "back"},
      {"transparent front still takes the pointer", [](Scene& f) { f.front->set_alpha(0); }, "front"},
      {"disabled front goes to its parent", [](Scene& f) { f.front->mouseEnabled = false; }, "back"},
      {"parent without mouse children", [](Scene& f) { f.back->mouseChildren = false; }, "back"},
      {"a shape on top belongs to its container",
       [](Scene& f) {
         // The 500-square shape is moved from front into cover, and front is placed far off. A
         // shape hit at 60,60 is reported as its container, cover.
         auto s = Shape::__new();
         s->get_graphics().beginFill(0);
         s->get_graphics().drawRect(0, 0, 500, 500);
         f.front->addChild(s);
         f.front->set_x(-1000);
         auto cover = Sprite::__new();
         cover->name = "cover";
         cover->addChild(s);
         f.stage->addChild(cover);
       },
       "cover"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene f;
    c.setup(f);
    auto hit = f.stage->__hitTestInteractive(60, 60);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name.value_or("?"), c.expected);
  }
  EXPECT_EQ(scene.stage->__hitTestInteractive(500, 500), scene.stage);
}

// The hand cursor follows `buttonMode` on the object under the pointer. Clearing `useHandCursor`
// takes effect without a move, and moving onto back also clears it.
TEST(StageMouse, HandCursorOverButtonModeSprites) {
  Scene scene;
  scene.front->buttonMode = true;
  scene.stage->__onMouseMove(60, 60);
  EXPECT_TRUE(scene.stage->__wantsHandCursor());
  scene.front->useHandCursor = false;
  EXPECT_FALSE(scene.stage->__wantsHandCursor());
  scene.stage->__onMouseMove(150, 150);
  EXPECT_FALSE(scene.stage->__wantsHandCursor());
}

// An empty text field takes the pointer anywhere in its box, x 10 to 60 and y 0 to 20. A point
// outside the box falls through to the stage.
TEST(StageInput, TextFieldsTakeThePointerInsideTheirBox) {
  auto stage = Stage::__new();
  auto t = openfl::text::TextField::__new();
  t->name = "text";
  t->set_x(10);
  t->set_width(50);
  t->set_height(20);
  stage->addChild(t);
  EXPECT_EQ(stage->__hitTestInteractive(30, 10), t);
  EXPECT_EQ(stage->__hitTestInteractive(70, 10), stage);
}

}  // namespace

namespace {

TEST(StageInput, ClonedMouseEventsKeepValuesButNotTheStop) {
  // Local x and y are 1 and 2, and the last argument sets `buttonDown`. Stopping and preventing
  // the original must not carry over to the clone.
  MouseEvent e(MouseEvent::CLICK, true, true, 1, 2, nullptr, false, false, false, true);
  e.stageX = 3;
  e.stageY = 4;
  e.stopImmediatePropagation();
  e.preventDefault();
  auto c = std::dynamic_pointer_cast<MouseEvent>(e.clone());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->type, "click");
  EXPECT_EQ(c->localX, 1);
  EXPECT_EQ(c->stageY, 4);
  EXPECT_TRUE(c->buttonDown);
  EXPECT_FALSE(c->__isPropagationStopped());
  EXPECT_FALSE(c->isDefaultPrevented());
}

}  // namespace
