/*
 * Builds the launcher's full window as a MinimalWindow that places itself on a given container
 * sprite and records itself in the static `current`. The title bar sits at the top, and a content
 * sprite just below it holds the top, side and main panels. While a root stage exists, a resize
 * listener on it passes each new size to the bar, both panels and a GamePage shown first in the
 * main panel. The destructor removes that listener through a weak reference.
 */
#include "ui/Window.h"

#include "openfl/Lib.h"
#include "openfl/display/Stage.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"
#include "ui/GamePage.h"

namespace ui {

std::shared_ptr<Window> Window::current;

void Window::__construct(const openfl::display::SpritePtr& surface) {
  MinimalWindow::__construct();
  // A null surface is refused before the bar or any panel is built.
  if (!surface) throw runtime::Thrown("ui.Window needs a container to show in");
  _surface = surface;
  bar = WindowBar::__new();
  addChild(bar);
  // shared_from_this needs this window to be owned by a shared_ptr already; `current` then holds a
  // strong reference to it.
  auto self = std::static_pointer_cast<Window>(shared_from_this());
  _surface->addChild(self);
  current = self;
  _content = openfl::display::Sprite::__new();
  // The content starts at the bar's height, so the panels lie under the bar rather than behind it.
  _content->set_y(bar->get_height());
  addChild(_content);
  _addTopPanel();
  _addSidePanel();
  _addMainPanel();
  // The panels take their sizes from the root stage, so they follow it.
  if (auto stage = openfl::Lib::current ? openfl::Lib::current->get_stage() : nullptr) {
    // Held weakly, so the destructor removes the listener only while that stage still exists.
    resizeStage_ = stage;
    stage->addEventListener(openfl::events::Event::RESIZE, openfl::events::Listener::bind(this, &Window::stage_onResize));
  }
}

Window::~Window() {
  if (auto stage = resizeStage_.lock())
    stage->removeEventListener(openfl::events::Event::RESIZE, openfl::events::Listener::bind(this, &Window::stage_onResize));
}

void Window::stage_onResize(const openfl::events::EventPtr&) {
  bar->_resize();
  topPanel->_resize();
  sidePanel->_resize();
  // Only a GamePage in the main panel's first place is resized; any other child is left as it is.
  if (auto page = std::dynamic_pointer_cast<GamePage>(mainPanel->getChildAt(0))) page->_resize();
}

void Window::_addTopPanel() {
  topPanel = TopPanel::__new();
  _content->addChild(topPanel);
}

void Window::_addSidePanel() {
  sidePanel = SidePanel::__new();
  _content->addChild(sidePanel);
}

void Window::_addMainPanel() {
  mainPanel = MainPanel::__new();
  _content->addChild(mainPanel);
}

void Window::__register() {
  using runtime::Dynamic;
  // Wraps a no-argument member into the reflective call shape, dropping the arguments and
  // returning an empty Dynamic.
  auto step = [](void (Window::*fn)()) {
    return [fn](Window& w, const runtime::Array&) {
      (w.*fn)();
      return Dynamic();
    };
  };
  runtime::ClassBuilder<Window>("ui.Window", runtime::requireClass("ui.MinimalWindow"))
      .staticVar("current", &current)
      .var("_surface", &Window::_surface)
      .var("_content", &Window::_content)
      .var("bar", &Window::bar)
      .var("topPanel", &Window::topPanel)
      .var("sidePanel", &Window::sidePanel)
      .var("mainPanel", &Window::mainPanel)
      .method("_addTopPanel", 0, step(&Window::_addTopPanel))
      .method("_addSidePanel", 0, step(&Window::_addSidePanel))
      .method("_addMainPanel", 0, step(&Window::_addMainPanel))
      .constructor([](const runtime::Array& a) {
        return Dynamic(Window::__new(runtime::arg(a, 0).as<openfl::display::Sprite>()));
      });
}

void Window::__boot() { current = nullptr; }

}  // namespace ui
