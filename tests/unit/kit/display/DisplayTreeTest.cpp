// The display tree: child order, the added/removed events, event phases and
// the size rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestRegistry.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"
#include "openfl/display/Stage.h"
#include "openfl/events/Event.h"
#include "runtime/Thrown.h"

using namespace openfl::display;
using openfl::events::Event;
using openfl::events::EventPtr;

namespace {

// Returns the display object's name, or "?" when the object is not a DisplayObject or has no name
// set, so every recorded event names its target.
std::string nameOf(const runtime::ObjectPtr& o) {
  auto d = std::dynamic_pointer_cast<DisplayObject>(o);
  return d && d->name ? *d->name : "?";
}

// Builds a T through its factory and names it, so getChildByName and the Recorder's strings can
// identify it.
template <class T>
std::shared_ptr<T> named(const std::string& n) {
  auto o = T::__new();
  o->name = n;
  return o;
}

// Gives the shape bounds of exactly w by h from the origin through one filled rectangle; the size
// tests below derive their numbers from these.
std::shared_ptr<Shape> box(double w, double h) {
  auto s = Shape::__new();
  s->get_graphics().beginFill(0xFF0000);
  s->get_graphics().drawRect(0, 0, w, h);
  return s;
}

// Records "listener:type@target" for every event that reaches it.
struct Recorder {
  std::vector<std::string> seen;
  // The listener captures this, so the Recorder must outlive every dispatch that reaches it. The
  // phase numbers the tests expect are 1 while capturing, 2 at the target and 3 while bubbling.
  openfl::events::Listener as(const std::string& who) {
    return [this, who](const EventPtr& e) {
      seen.push_back(who + ":" + e->type + "@" + nameOf(e->target) + "/" + std::to_string(e->eventPhase));
    };
  }
};

TEST(DisplayTree, AddChildPutsOnTopAndMovesPresentChildToTop) {
  auto parent = Sprite::__new();
  auto a = named<Sprite>("a"), b = named<Sprite>("b"), c = named<Sprite>("c");
  parent->addChild(a);
  parent->addChild(b);
  parent->addChild(c);
  // Adding a present child moves it rather than duplicating it: a,b,c then a gives b,c,a with the
  // count still 3.
  parent->addChild(a);
  ASSERT_EQ(parent->get_numChildren(), 3);
  EXPECT_EQ(parent->getChildAt(0), b);
  EXPECT_EQ(parent->getChildAt(1), c);
  EXPECT_EQ(parent->getChildAt(2), a);
  // Indices past either end give null rather than throwing.
  EXPECT_EQ(parent->getChildAt(3), nullptr);
  EXPECT_EQ(parent->getChildAt(-1), nullptr);
  EXPECT_EQ(parent->getChildByName("c"), c);
  EXPECT_EQ(parent->getChildByName("zz"), nullptr);
  EXPECT_EQ(a->get_parent(), parent);
}

TEST(DisplayTree, AddChildTakesChildFromItsOldParent) {
  auto p1 = Sprite::__new(), p2 = Sprite::__new();
  auto a = named<Sprite>("a");
  p1->addChild(a);
  // The child leaves p1 before joining p2, so it is never in two child lists.
  p2->addChild(a);
  EXPECT_EQ(p1->get_numChildren(), 0);
  EXPECT_EQ(p2->getChildAt(0), a);
  EXPECT_EQ(a->get_parent(), p2);
}

TEST(DisplayTree, AddingAnAncestorIsRefused) {
  auto outer = Sprite::__new(), inner = Sprite::__new();
  outer->addChild(inner);
  // Adding an ancestor, or the object itself, throws; the check below shows the refused call
  // changed no parent.
  EXPECT_THROW(inner->addChild(outer), runtime::Thrown);
  EXPECT_THROW(inner->addChild(inner), runtime::Thrown);
  EXPECT_EQ(outer->get_parent(), nullptr);
}

TEST(DisplayTree, RemoveChildIgnoresNullAndForeignChildren) {
  auto p1 = Sprite::__new(), p2 = Sprite::__new();
  auto a = named<Sprite>("a"), b = named<Sprite>("b");
  p1->addChild(a);
  p2->addChild(b);
  // Null and a child of another parent are both ignored with a null result, and b stays where it
  // was.
  EXPECT_EQ(p1->removeChild(nullptr), nullptr);
  EXPECT_EQ(p1->removeChild(b), nullptr);
  EXPECT_EQ(p2->getChildAt(0), b);
  EXPECT_EQ(p1->removeChild(a), a);
  EXPECT_EQ(p1->get_numChildren(), 0);
  EXPECT_EQ(a->get_parent(), nullptr);
}

TEST(DisplayTree, AddedBubblesAndAddedToStageReachesTheSubtreeInOrder) {
  auto stage = Stage::__new();
  stage->name = "stage";
  auto root = named<Sprite>("root");
  stage->addChild(root);
  auto branch = named<Sprite>("branch");
  auto leaf = named<Sprite>("leaf");
  // The leaf's own "added" fired here, before any listener was attached, so below it only sees
  // addedToStage.
  branch->addChild(leaf);  // off stage: "added" only

  Recorder r;
  for (auto& o : std::vector<DisplayObjectPtr>{root, branch, leaf}) {
    o->addEventListener(Event::ADDED, r.as(*o->name));
    o->addEventListener(Event::ADDED_TO_STAGE, r.as(*o->name));
    o->addEventListener(Event::REMOVED, r.as(*o->name));
    o->addEventListener(Event::REMOVED_FROM_STAGE, r.as(*o->name));
  }
  root->addChild(branch);
  // "added" goes to the new child alone and bubbles to root in phase 3. addedToStage is sent to
  // each object of the subtree in turn as its own target, parent before child, and never bubbles.
  EXPECT_EQ(r.seen, (std::vector<std::string>{
                        "branch:added@branch/2", "root:added@branch/3",
                        "branch:addedToStage@branch/2", "leaf:addedToStage@leaf/2"}));
  r.seen.clear();
  root->removeChild(branch);
  // Removal mirrors addition in the same order. The branch has no stage afterwards.
  EXPECT_EQ(r.seen, (std::vector<std::string>{
                        "branch:removed@branch/2", "root:removed@branch/3",
                        "branch:removedFromStage@branch/2", "leaf:removedFromStage@leaf/2"}));
  EXPECT_EQ(branch->get_stage(), nullptr);
}

TEST(DisplayTree, AddChildOffStageSendsNoAddedToStage) {
  auto p = Sprite::__new();
  auto c = named<Sprite>("c");
  Recorder r;
  c->addEventListener(Event::ADDED_TO_STAGE, r.as("c"));
  p->addChild(c);
  EXPECT_TRUE(r.seen.empty());
}

TEST(DisplayTree, DispatchRunsCaptureTargetAndBubblePhasesInOrder) {
  auto stage = Stage::__new();
  stage->name = "stage";
  auto mid = named<Sprite>("mid");
  auto leaf = named<Sprite>("leaf");
  stage->addChild(mid);
  mid->addChild(leaf);
  Recorder r;
  for (auto& o : std::vector<DisplayObjectPtr>{stage, mid, leaf}) {
    // The third argument registers for the capture phase, so each object has one capture and one
    // bubble listener.
    o->addEventListener("ping", r.as("capture-" + *o->name), true);
    o->addEventListener("ping", r.as("bubble-" + *o->name));
  }
  struct Case {
    bool bubbles;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {true,
       {"capture-stage:ping@leaf/1", "capture-mid:ping@leaf/1", "bubble-leaf:ping@leaf/2", "bubble-mid:ping@leaf/3",
        "bubble-stage:ping@leaf/3"}},
      {false, {"capture-stage:ping@leaf/1", "capture-mid:ping@leaf/1", "bubble-leaf:ping@leaf/2"}},
  };
  for (auto& c : cases) {
    r.seen.clear();
    leaf->dispatchEvent(std::make_shared<Event>("ping", c.bubbles));
    EXPECT_EQ(r.seen, c.expected) << "bubbles=" << c.bubbles;
  }
}

// Listeners run in the order they were added. Stopping in the child's first listener still lets
// its second run, but the event never reaches the parent.
TEST(DisplayTree, StopPropagationEndsTheDispatchAfterTheCurrentObject) {
  auto parent = named<Sprite>("parent");
  auto child = named<Sprite>("child");
  parent->addChild(child);
  Recorder r;
  child->addEventListener("ping", [](const EventPtr& e) { e->stopPropagation(); });
  child->addEventListener("ping", r.as("child"));
  parent->addEventListener("ping", r.as("parent"));
  child->dispatchEvent(std::make_shared<Event>("ping", true));
  EXPECT_EQ(r.seen, (std::vector<std::string>{"child:ping@child/2"}));
}

TEST(DisplayTree, DispatchReportsPreventedDefault) {
  auto s = Sprite::__new();
  s->addEventListener("ask", [](const EventPtr& e) { e->preventDefault(); });
  // The third Event argument makes it cancelable. preventDefault only counts then, and
  // dispatchEvent reports it by returning false.
  EXPECT_FALSE(s->dispatchEvent(std::make_shared<Event>("ask", true, true)));
  EXPECT_TRUE(s->dispatchEvent(std::make_shared<Event>("ask", true, false)));
}

TEST(DisplayTree, WidthAndHeightFollowBoundsAndScale) {
  auto s = Sprite::__new();
  auto child = box(50, 20);
  child->set_x(10);
  s->addChild(child);
  // The child's x offset moves its bounds to 10..60, and the width measures 50 all the same.
  EXPECT_DOUBLE_EQ(s->get_width(), 50);
  EXPECT_DOUBLE_EQ(s->get_height(), 20);

  s->set_width(100);
  // Setting width solves for scale against the unscaled bounds: 100 / 50 = 2. Likewise 0.5 × 20 =
  // 10 and 40 / 20 = 2.
  EXPECT_DOUBLE_EQ(s->get_scaleX(), 2);
  EXPECT_DOUBLE_EQ(s->get_width(), 100);
  s->set_scaleY(0.5);
  EXPECT_DOUBLE_EQ(s->get_height(), 10);
  s->set_height(40);
  EXPECT_DOUBLE_EQ(s->get_scaleY(), 2);

  // A child's scale and offset count in the parent's bounds.
  child->set_scaleX(3);
  // The child's bounds grow to 50 × 3 = 150, and the parent's scaleX of 2 doubles that to 300.
  EXPECT_DOUBLE_EQ(s->get_width(), 150 * 2);
}

TEST(DisplayTree, SettingSizeOfAnEmptyObjectChangesNothing) {
  auto s = Sprite::__new();
  s->set_width(100);
  s->set_height(50);
  // With zero-sized bounds no scale can be derived, so setting a size leaves both scales at 1 and
  // the width at 0.
  EXPECT_DOUBLE_EQ(s->get_scaleX(), 1);
  EXPECT_DOUBLE_EQ(s->get_scaleY(), 1);
  EXPECT_DOUBLE_EQ(s->get_width(), 0);
}

TEST(DisplayTree, LocalAndStageCoordinatesFollowOffsetAndScale) {
  auto stage = Stage::__new();
  auto s = Sprite::__new();
  stage->addChild(s);
  s->set_x(100);
  s->set_y(50);
  s->set_scaleX(2);
  s->set_scaleY(4);
  // The offset is subtracted, then the result is divided by the scale: (120 − 100) / 2 = 10 and
  // (90 − 50) / 4 = 10. localToGlobal is the inverse.
  auto g = s->globalToLocal({120, 90});
  EXPECT_DOUBLE_EQ(g.x, 10);
  EXPECT_DOUBLE_EQ(g.y, 10);
  auto l = s->localToGlobal({10, 10});
  EXPECT_DOUBLE_EQ(l.x, 120);
  EXPECT_DOUBLE_EQ(l.y, 90);
  stage->__mouseX = 120;
  stage->__mouseY = 90;
  // The local mouse position is the stage's mouse position put through the same transform.
  EXPECT_DOUBLE_EQ(s->get_mouseX(), 10);
  EXPECT_DOUBLE_EQ(s->get_mouseY(), 10);
}

TEST(DisplayTree, ChangesMarkTheStageForRedraw) {
  auto stage = Stage::__new();
  auto s = Sprite::__new();
  stage->addChild(s);
  stage->__renderDirty = false;
  s->set_x(5);
  EXPECT_TRUE(stage->__renderDirty);
  stage->__renderDirty = false;
  // A setter given the value the object already has does not mark the stage, while drawing into
  // graphics does.
  s->set_x(5);  // same value: nothing to draw
  EXPECT_FALSE(stage->__renderDirty);
  s->get_graphics().drawRect(0, 0, 1, 1);
  EXPECT_TRUE(stage->__renderDirty);
}

TEST(DisplayTree, ClassesAreRegisteredWithTheirProperties) {
  // Registration must precede resolveClass, which finds classes by dotted name. Reflect then reads
  // and writes properties through what was registered.
  testing_support::registerClassesOnce();
  auto cls = runtime::Type::resolveClass("openfl.display.Sprite");
  ASSERT_NE(cls, nullptr);
  auto sprite = runtime::Type::createInstance(cls, {});
  runtime::Reflect::setProperty(sprite, "x", 12.5);
  runtime::Reflect::setProperty(sprite, "name", "s");
  EXPECT_EQ(runtime::Reflect::getProperty(sprite, "x").asFloat(), 12.5);
  EXPECT_EQ(runtime::Reflect::getProperty(sprite, "name").asString(), "s");
  for (auto name : {"openfl.display.Shape", "openfl.display.MovieClip", "openfl.display.Bitmap",
                    "openfl.display.BitmapData", "openfl.text.TextField", "openfl.text.TextFormat",
                    "openfl.geom.Point"}) {
    auto c = runtime::Type::resolveClass(name);
    ASSERT_NE(c, nullptr) << name;
    // These classes must have a create function, so that createInstance can build them; the next
    // group only needs to resolve.
    EXPECT_TRUE(c->create) << name;
  }
  for (auto name : {"openfl.display.Stage", "openfl.display.Window", "openfl.display.Application",
                    "openfl.display.Preloader", "openfl.display.DefaultPreloader", "openfl.text.Font",
                    "openfl.system.Capabilities", "openfl.events.MouseEvent", "openfl.events.UncaughtErrorEvent",
                    "openfl.events.FullScreenEvent", "openfl.utils.Assets", "lime.system.System", "lime.ui.Window",
                    "lime.utils.Preloader", "lime.graphics.Image", "lime.text.Font"})
    EXPECT_NE(runtime::Type::resolveClass(name), nullptr) << name;
  // Window is registered with lime.ui.Window as its superclass.
  EXPECT_EQ(runtime::Type::getSuperClass(runtime::Type::resolveClass("openfl.display.Window")),
            runtime::Type::resolveClass("lime.ui.Window"));
}

}  // namespace
