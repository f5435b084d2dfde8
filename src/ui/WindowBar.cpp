/*
 * Builds the title bar from three layers. The first is a 1×1 black fill stretched to the stage's
 * width and 32 high, which catches presses for dragging. The second is a centred grey title label,
 * and the third is a horizontal group of three icon buttons, scaled to 0.8 and kept flush with the
 * right edge by `_resize`. A press on the fill starts a drag: stage move events shift the native
 * window by the pointer's offset from the press, and the stage's mouse-up ends the drag and
 * re-arms the press listener. The buttons minimise the window, toggle its maximised state or end
 * the process.
 */
#include "ui/WindowBar.h"

#include "feathers/events/TriggerEvent.h"
#include "feathers/graphics/FillStyle.h"
#include "feathers/layout/HorizontalLayout.h"
#include "feathers/skins/RectangleSkin.h"
#include "feathers/text/TextFormat.h"
#include "openfl/Lib.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/Stage.h"
#include "openfl/display/Window.h"
#include "openfl/events/MouseEvent.h"
#include "openfl/text/TextFormat.h"
#include "openfl/utils/Assets.h"
#include "platform/Process.h"
#include "runtime/Reflect.h"
#include "runtime/Std.h"

namespace ui {

using feathers::controls::Button;
using feathers::controls::ButtonState;
using feathers::events::TriggerEvent;
using feathers::graphics::FillStyle;
using feathers::skins::RectangleSkin;
using openfl::events::Listener;
using openfl::events::MouseEvent;

// The native window behind the root stage, or null when there is no root or no stage; the button
// handlers then do nothing.
static std::shared_ptr<lime::ui::Window> rootWindow() {
  auto stage = openfl::Lib::current ? openfl::Lib::current->get_stage() : nullptr;
  return stage ? stage->get_window() : nullptr;
}

void WindowBar::__construct() {
  _mouseStartX = 0;
  _mouseStartY = 0;
  Sprite::__construct();

  _background = openfl::display::Sprite::__new();
  // Drawn 1 by 1 and then sized through set_height and, in `_resize`, set_width, which scale the
  // drawing.
  _background->get_graphics().beginFill(0x000000);
  _background->get_graphics().drawRect(0, 0, 1, 1);
  _background->set_height(32);
  addChild(_background);
  _background->addEventListener(MouseEvent::MOUSE_DOWN, Listener::bind(this, &WindowBar::background_onMouseDown));

  _titleText = feathers::controls::Label::__new();
  // A 13-point grey sans format; its centre alignment is set on the format after the label holds
  // it.
  _titleText->set_textFormat(std::make_shared<feathers::text::TextFormat>(std::string("_sans"), 13, 0xC4C4C4u));
  _titleText->get_textFormat()->set_align(openfl::text::TextFormatAlign::CENTER);
  _titleText->set_x(26);
  _titleText->set_y(6);
  // Validated at once, so the label has its measured size when it is added.
  _titleText->validateNow();
  addChild(_titleText);

  _buttonGroup = feathers::controls::LayoutGroup::__new();
  _buttonGroup->set_layout(std::make_shared<feathers::layout::HorizontalLayout>());
  addChild(_buttonGroup);

  // One hover and one down skin, shared by the three buttons: only the
  // button under the pointer shows one.
  auto hoverSkin = RectangleSkin::__new(FillStyle::SolidColor(0x303030));
  auto downSkin = RectangleSkin::__new(FillStyle::SolidColor(0x2E2E2E));

  // One row per button: where to store it, its icon's asset path and its trigger handler; the loop
  // adds them to the group in this order.
  struct IconButton {
    std::shared_ptr<Button>* field;
    const std::string* icon;
    void (WindowBar::*onTrigger)(const openfl::events::EventPtr&);
  };
  const IconButton buttons[] = {
      {&_minimizeButton, &MINIMIZE_ICON, &WindowBar::_onMinimizeButtonTriggered},
      {&_maximizeButton, &MAXIMIZE_ICON, &WindowBar::_onMaximizeButtonTriggered},
      {&_exitButton, &EXIT_ICON, &WindowBar::_onExitButtonTriggered},
  };
  for (const auto& b : buttons) {
    auto button = Button::__new();
    // No idle skin: a button shows a background only while hovered or pressed.
    button->set_backgroundSkin(nullptr);
    button->setSkinForState(ButtonState::HOVER, hoverSkin);
    button->setSkinForState(ButtonState::DOWN, downSkin);
    button->set_width(48);
    button->set_height(38);
    button->useHandCursor = true;
    button->set_icon(openfl::display::Bitmap::__new(openfl::utils::Assets::getBitmapData(*b.icon), std::nullopt, true));
    button->addEventListener(TriggerEvent::TRIGGER, Listener::bind(this, b.onTrigger));
    *b.field = button;
    _buttonGroup->addChild(button);
  }

  // Validated before the scale and `_resize`, so the group's width is measured with all three
  // buttons laid out.
  _buttonGroup->validateNow();
  _buttonGroup->set_scaleY(0.8);
  _buttonGroup->set_scaleX(0.8);
  // At alpha 0 the fill still takes presses, so dragging works while the bar looks transparent;
  // set_backgroundEnabled shows the fill.
  _background->set_alpha(0);
  _resize();
}

// Returns the value it was given; the registered getter reads it back as alpha == 1.
bool WindowBar::set_backgroundEnabled(bool value) {
  _background->set_alpha(value ? 1 : 0);
  return value;
}

std::optional<std::string> WindowBar::set_title(const std::optional<std::string>& value) {
  return _titleText->set_text(value);
}

// Ends the process with exit code 0.
void WindowBar::_onExitButtonTriggered(const openfl::events::EventPtr&) { platform::exitProcess(0); }

void WindowBar::_onMinimizeButtonTriggered(const openfl::events::EventPtr&) {
  // The window goes away under the pointer, so the button would never see
  // the release that puts it back to rest.
  _minimizeButton->dispatchEvent(std::make_shared<MouseEvent>(MouseEvent::MOUSE_UP));
  // Validated now, so the button redraws in its rest state before the window is minimised.
  _minimizeButton->validateNow();
  if (auto w = rootWindow()) w->set_minimized(true);
}

void WindowBar::_onMaximizeButtonTriggered(const openfl::events::EventPtr&) {
  // Each press flips the native window between maximised and not.
  if (auto w = rootWindow()) w->set_maximized(!w->get_maximized());
}

void WindowBar::_resize() {
  auto stage = openfl::Lib::current ? openfl::Lib::current->get_stage() : nullptr;
  // With no root stage, the fill collapses to width 0.
  _background->set_width(stage ? stage->get_stageWidth() : 0);
  // Measured with the group at the left, so that the bar's width is the
  // stage's again when the stage got narrower (a restore after maximise).
  _buttonGroup->set_x(0);
  // Example: a stage 1000 wide and a group 115.2 wide (three 48-wide buttons at 0.8, if the layout
  // adds no gap) put the group at x = 884.8.
  _buttonGroup->set_x(get_width() - _buttonGroup->get_width());
}

void WindowBar::background_onMouseDown(const openfl::events::EventPtr&) {
  auto stage = get_stage();
  // Off the stage there is nothing to listen on, so the press is ignored.
  if (!stage) return;
  stage->addEventListener(MouseEvent::MOUSE_MOVE, Listener::bind(this, &WindowBar::stage_onMouseMove));
  // The press point is kept for the whole drag; each move measures the pointer against it.
  _mouseStartX = stage->get_mouseX();
  _mouseStartY = stage->get_mouseY();
  // The press listener is off for the length of the drag, so a second press cannot add the stage
  // listeners twice; stage_onMouseUp adds it back.
  _background->removeEventListener(MouseEvent::MOUSE_DOWN, Listener::bind(this, &WindowBar::background_onMouseDown));
  stage->addEventListener(MouseEvent::MOUSE_UP, Listener::bind(this, &WindowBar::stage_onMouseUp));
}

void WindowBar::stage_onMouseMove(const openfl::events::EventPtr&) {
  auto stage = get_stage();
  auto w = stage ? stage->get_window() : nullptr;
  if (!w) return;
  // Truncated toward zero: a pointer less than a pixel away moves nothing.
  int x = w->get_x();
  // Example: a press at x 100 and a pointer now at 130.6 move the window 30 pixels right.
  w->set_x(x + runtime::Std::int_(stage->get_mouseX() - _mouseStartX));
  int y = w->get_y();
  w->set_y(y + runtime::Std::int_(stage->get_mouseY() - _mouseStartY));
}

void WindowBar::stage_onMouseUp(const openfl::events::EventPtr&) {
  if (auto stage = get_stage()) {
    // Both stage listeners go, which ends the drag; the press listener is restored in any case.
    stage->removeEventListener(MouseEvent::MOUSE_UP, Listener::bind(this, &WindowBar::stage_onMouseUp));
    stage->removeEventListener(MouseEvent::MOUSE_MOVE, Listener::bind(this, &WindowBar::stage_onMouseMove));
  }
  _background->addEventListener(MouseEvent::MOUSE_DOWN, Listener::bind(this, &WindowBar::background_onMouseDown));
}

void WindowBar::__register() {
  using runtime::Dynamic;
  // Adapts a one-event handler to the reflective call shape: the handler gets a null event, and
  // the call's arguments are dropped.
  auto noResult = [](auto fn) {
    return [fn](WindowBar& b, const runtime::Array&) {
      (b.*fn)(nullptr);
      return Dynamic();
    };
  };
  runtime::ClassBuilder<WindowBar>("ui.WindowBar", runtime::requireClass("openfl.display.Sprite"))
      .var("_background", &WindowBar::_background)
      .var("_titleText", &WindowBar::_titleText)
      .var("_minimizeButton", &WindowBar::_minimizeButton)
      .var("_maximizeButton", &WindowBar::_maximizeButton)
      .var("_exitButton", &WindowBar::_exitButton)
      .var("_mouseStartX", &WindowBar::_mouseStartX)
      .var("_mouseStartY", &WindowBar::_mouseStartY)
      .var("_buttonGroup", &WindowBar::_buttonGroup)
      // Read back from what they show.
      .property(
          "backgroundEnabled", [](WindowBar& b) { return Dynamic(b._background->get_alpha() == 1); },
          [](WindowBar& b, const Dynamic& v) { b.set_backgroundEnabled(v.asBool()); })
      .property(
          "title", [](WindowBar& b) { return Dynamic(b._titleText->get_text()); },
          [](WindowBar& b, const Dynamic& v) { b.set_title(runtime::Std::text(v)); })
      .method("_onExitButtonTriggered", 1, noResult(&WindowBar::_onExitButtonTriggered))
      .method("_onMinimizeButtonTriggered", 1, noResult(&WindowBar::_onMinimizeButtonTriggered))
      .method("_resize", 0,
              [](WindowBar& b, const runtime::Array&) {
                b._resize();
                return Dynamic();
              })
      .method("set_backgroundEnabled", 1,
              [](WindowBar& b, const runtime::Array& a) {
                return Dynamic(b.set_backgroundEnabled(runtime::arg(a, 0).asBool()));
              })
      .method("set_title", 1,
              [](WindowBar& b, const runtime::Array& a) {
                return Dynamic(b.set_title(runtime::Std::text(runtime::arg(a, 0))));
              })
      .method("background_onMouseDown", 1, noResult(&WindowBar::background_onMouseDown))
      .method("stage_onMouseMove", 1, noResult(&WindowBar::stage_onMouseMove))
      .method("stage_onMouseUp", 1, noResult(&WindowBar::stage_onMouseUp))
      .constructor([](const runtime::Array&) { return Dynamic(WindowBar::__new()); });
}

}  // namespace ui
