// Opens one borderless window, moves and sizes it through lime::ui::Window,
// and prints what it did and every pointer event its sprite hears, one line
// each, until the sprite is clicked:
//   screen W H
//   ready XID X Y WIDTH HEIGHT       (the native window, read back)
//   TYPE LOCALX LOCALY STAGEX STAGEY (mouseDown, mouseUp, click, rollOver)
#include <cstdio>

#include "native/Loop.h"
#include "openfl/display/Application.h"
#include "openfl/display/Sprite.h"
#include "openfl/events/MouseEvent.h"
#include "openfl/system/Capabilities.h"

// Last: X11's headers define macros (Bool, ...) that clash with ours.
#include <SDL.h>
#include <SDL_syswm.h>

using namespace openfl::display;
using openfl::events::EventPtr;
using openfl::events::MouseEvent;

namespace {

void print(const EventPtr& e) {
  auto m = std::dynamic_pointer_cast<MouseEvent>(e);
  std::printf("%s %g %g %g %g\n", e->type.c_str(), m->localX, m->localY, m->stageX, m->stageY);
  std::fflush(stdout);
  if (e->type == MouseEvent::CLICK) kit::native::Loop::main().quit(0);
}

unsigned long nativeId(lime::ui::Window& w) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!w.__handle() || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(w.__handle()), &info)) return 0;
  return info.subsystem == SDL_SYSWM_X11 ? info.info.x11.window : 0;
}

}  // namespace

int main() {
  auto app = std::make_shared<Application>();
  auto attrs = runtime::makeObject({{"borderless", true}, {"resizable", true}, {"hidden", false}, {"frameRate", 60},
                                    {"title", "probe"}, {"width", 300}, {"height", 200}, {"x", 50}, {"y", 60},
                                    {"context", runtime::makeObject({{"background", 0x202020}})}});
  auto window = app->createWindow(runtime::Dynamic(attrs));

  auto target = Sprite::__new();
  target->get_graphics().beginFill(0x00CC33);
  target->get_graphics().drawRect(0, 0, 80, 60);
  target->set_x(100);
  target->set_y(50);
  target->buttonMode = true;
  window->get_stage()->addChild(target);
  for (auto type : {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK, MouseEvent::ROLL_OVER})
    target->addEventListener(type, &print);

  std::printf("screen %d %d\n", openfl::system::Capabilities::get_screenResolutionX(),
              openfl::system::Capabilities::get_screenResolutionY());
  window->set_width(640);
  window->set_height(480);
  window->set_x(200);
  window->set_y(150);
  std::printf("ready %lu %d %d %d %d\n", nativeId(*window), window->get_x(), window->get_y(), window->get_width(),
              window->get_height());
  std::fflush(stdout);

  // Never outlive a test that lost track of us.
  kit::native::Loop::main().setTimeout([] { kit::native::Loop::main().quit(2); }, 30000);
  return app->exec();
}
