// Button states follow the pointer; a press released over the button
// triggers it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "feathers/controls/Button.h"
#include "feathers/controls/ToggleButton.h"
#include "feathers/events/TriggerEvent.h"
#include "feathers/skins/RectangleSkin.h"

using feathers::controls::Button;
using feathers::controls::ButtonState;
using feathers::controls::ToggleButton;
using feathers::controls::ToggleButtonState;
using feathers::graphics::FillStyle;
using feathers::skins::RectangleSkin;
using openfl::events::MouseEvent;

namespace {

// One pointer sequence: event types sent in order to the button, with "stageUp" sent as a mouse-up
// on the stage instead; then the state and the number of triggers expected.
struct Case {
  const char* name;
  std::vector<std::string> events;
  ButtonState state;
  int triggers;
};

// Test names and failure messages show the case by its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ButtonPointer : public ::testing::TestWithParam<Case> {};

TEST_P(ButtonPointer, StateAndTriggers) {
  // A 400 by 300 root stage from the test support code.
  auto stage = testing_support::rootStage(400, 300);
  const auto& c = GetParam();
  int triggers = 0;
  // The listener checks that only trigger events reach it and counts them.
  auto button = Button::__new(std::string("Go"), [&](const openfl::events::EventPtr& e) {
    EXPECT_EQ(e->type, feathers::events::TriggerEvent::TRIGGER);
    ++triggers;
  });
  stage->addChild(button);
  for (const auto& type : c.events) {
    // A release on the stage rather than on the button ends a press made elsewhere.
    if (type == "stageUp")
      stage->dispatchEvent(std::make_shared<MouseEvent>(MouseEvent::MOUSE_UP));
    else
      button->dispatchEvent(std::make_shared<MouseEvent>(type));
  }
  EXPECT_EQ(button->get_currentState(), c.state);
  EXPECT_EQ(triggers, c.triggers);
  stage->removeChild(button);
}

// "clickWithoutOver" shows that mouseDown alone starts a press. "releaseOnly" shows that a mouseUp
// with no press triggers nothing. In "releasedElsewhere", the stage release ends the press, so the
// later mouseUp over the button does not trigger.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ButtonPointer,
    ::testing::Values(Case{"rest", {}, ButtonState::UP, 0},
                      Case{"over", {"mouseOver"}, ButtonState::HOVER, 0},
                      Case{"overOut", {"mouseOver", "mouseOut"}, ButtonState::UP, 0},
                      Case{"pressed", {"mouseOver", "mouseDown"}, ButtonState::DOWN, 0},
                      Case{"click", {"mouseOver", "mouseDown", "mouseUp"}, ButtonState::HOVER, 1},
                      Case{"clickWithoutOver", {"mouseDown", "mouseUp"}, ButtonState::HOVER, 1},
                      Case{"releaseOnly", {"mouseOver", "mouseUp"}, ButtonState::HOVER, 0},
                      Case{"pressedAndLeft", {"mouseOver", "mouseDown", "mouseOut"}, ButtonState::UP, 0},
                      Case{"releasedElsewhere", {"mouseDown", "mouseOut", "stageUp", "mouseOver", "mouseUp"},
                           ButtonState::HOVER, 0},
                      Case{"twoClicks", {"mouseDown", "mouseUp", "mouseDown", "mouseUp"}, ButtonState::HOVER, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Button, ShowsTheSkinOfItsStateOrNone) {
  auto stage = testing_support::rootStage(400, 300);
  auto hover = RectangleSkin::__new(FillStyle::SolidColor(0x303030));
  auto down = RectangleSkin::__new(FillStyle::SolidColor(0x2E2E2E));
  auto button = Button::__new();
  // With no background skin, the button shows only state skins, and UP has none.
  button->set_backgroundSkin(nullptr);
  button->setSkinForState(ButtonState::HOVER, hover);
  button->setSkinForState(ButtonState::DOWN, down);
  button->set_width(48);
  button->set_height(38);
  stage->addChild(button);

  // A state's skin is added only when that state is shown.
  EXPECT_EQ(hover->get_parent(), nullptr);
  testing_support::pointerOver(button);
  EXPECT_EQ(button->getChildAt(0), hover);
  // The shown skin is sized to the button, 48 by 38.
  EXPECT_EQ(hover->get_width(), 48);
  EXPECT_EQ(hover->get_height(), 38);
  testing_support::press(button);
  // The down skin takes index 0 and the hover skin is detached.
  EXPECT_EQ(button->getChildAt(0), down);
  EXPECT_EQ(hover->get_parent(), nullptr);
  testing_support::pointerOut(button);
  // The pointer leaves and the release lands on the stage, so the button returns to UP, which has
  // no skin, and holds no children.
  stage->dispatchEvent(std::make_shared<MouseEvent>(MouseEvent::MOUSE_UP));
  EXPECT_EQ(down->get_parent(), nullptr);
  EXPECT_EQ(button->get_numChildren(), 0);
  stage->removeChild(button);
}

TEST(Button, SharedSkinStaysWithTheButtonThatShowsIt) {
  auto stage = testing_support::rootStage(400, 300);
  auto hover = RectangleSkin::__new(FillStyle::SolidColor(0x303030));
  auto a = Button::__new(), b = Button::__new();
  // One skin instance is given to both buttons.
  for (auto& button : {a, b}) {
    button->set_backgroundSkin(nullptr);
    button->setSkinForState(ButtonState::HOVER, hover);
    stage->addChild(button);
  }
  testing_support::pointerOver(b);  // b takes the skin before a hears its pointer leave
  testing_support::pointerOver(a);
  testing_support::pointerOut(b);
  // A display object has one parent. a took the skin last, and b's pointerOut does not pull it
  // away from a.
  EXPECT_EQ(hover->get_parent(), a);
  stage->removeChild(a);
  stage->removeChild(b);
}

TEST(Button, DisabledNeitherFollowsNorTriggers) {
  auto stage = testing_support::rootStage(400, 300);
  int triggers = 0;
  // No label, only a trigger listener.
  auto button = Button::__new(std::nullopt, [&](const openfl::events::EventPtr&) { ++triggers; });
  button->set_enabled(false);
  stage->addChild(button);
  testing_support::click(button);
  // A disabled button stays DISABLED whatever the pointer does.
  EXPECT_EQ(button->get_currentState(), ButtonState::DISABLED);
  EXPECT_EQ(triggers, 0);
  stage->removeChild(button);
}

TEST(ToggleButton, ClickFlipsTheSelectionAndStatesCarryIt) {
  auto stage = testing_support::rootStage(400, 300);
  int changes = 0;
  auto toggle = ToggleButton::__new(std::string("Tab"), false, [&](const openfl::events::EventPtr&) { ++changes; });
  auto grey = std::make_shared<feathers::text::TextFormat>(std::string("_sans"), 20, 0xB7B7B7u);
  toggle->set_textFormat(std::make_shared<feathers::text::TextFormat>(std::string("_sans"), 20, 0xFFFFFFu));
  // Grey is given only to UP while unselected; other states fall back to the white textFormat.
  toggle->setTextFormatForState(ToggleButtonState::UP(false), grey);
  stage->addChild(toggle);

  // The state carries the selected flag, so UP(false) and UP(true) are different states.
  EXPECT_EQ(toggle->get_currentState(), ToggleButtonState::UP(false));
  EXPECT_EQ(toggle->__textField()->__format().color, 0xB7B7B7u);
  testing_support::pointerOver(toggle);
  EXPECT_EQ(toggle->get_currentState(), ToggleButtonState::HOVER(false));
  EXPECT_EQ(toggle->__textField()->__format().color, 0xFFFFFFu);
  testing_support::click(toggle);
  EXPECT_TRUE(toggle->get_selected());
  EXPECT_EQ(changes, 1);
  testing_support::pointerOut(toggle);
  // UP(true) has no format of its own, so the text stays white.
  EXPECT_EQ(toggle->get_currentState(), ToggleButtonState::UP(true));
  EXPECT_EQ(toggle->__textField()->__format().color, 0xFFFFFFu);

  // Once toggleable is off, a click neither flips the selection nor sends a change.
  toggle->toggleable = false;
  testing_support::click(toggle);
  EXPECT_TRUE(toggle->get_selected());
  EXPECT_EQ(changes, 1);
  stage->removeChild(toggle);
}

}  // namespace
