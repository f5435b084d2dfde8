// launcher-window ASSET_ROOT [X Y [PRODUCTS]]
//
// Shows the full launcher window, 1000 by 700, borderless, at X, Y (default
// 200, 150), with PRODUCTS products in its list (default two; more than ten
// make the list longer than its column). Prints "ready" once the window is
// built and then runs the event loop until the window's exit button ends
// the process.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Registration.h"
#include "openfl/Lib.h"
#include "openfl/display/Application.h"
#include "openfl/display/Sprite.h"
#include "openfl/display/Stage.h"
#include "openfl/utils/Assets.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"
#include "ui/SidePanel.h"
#include "ui/Window.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: launcher-window ASSET_ROOT [X Y [PRODUCTS]]\n");
    return 2;
  }
  try {
    program::registerAllClasses();
    program::runStaticInitialisers();
    openfl::utils::Assets::__setRootDirectory(std::string(argv[1]) + "/");
    int x = argc > 3 ? std::atoi(argv[2]) : 200, y = argc > 3 ? std::atoi(argv[3]) : 150;
    int products = argc > 4 ? std::atoi(argv[4]) : 2;

    auto app = std::make_shared<openfl::display::Application>();
    app->setMeta("company", "Orlune");
    app->setMeta("file", "SNS-Desktop");
    auto window = app->createWindow(runtime::Dynamic(runtime::makeObject({{"title", "SNS launcher window"},
                                                                           {"width", 1000},
                                                                           {"height", 700},
                                                                           {"x", x},
                                                                           {"y", y},
                                                                           {"borderless", true},
                                                                           {"resizable", true},
                                                                           {"frameRate", 60}})));
    window->get_stage()->set_color(0x1B1B1B);

    auto cls = runtime::Type::resolveClass("ui.Window");
    runtime::Type::createInstance(cls, {runtime::Dynamic(openfl::Lib::current)});
    auto side = ui::Window::current->sidePanel;
    for (int i = 0; i < products; ++i) {
      std::string n = std::to_string(i);
      std::string text = i == 0 ? "Solvara: Nebular Strife" : i == 1 ? "Solvara Test Realm" : "Realm " + n;
      std::string exe = i == 0 ? "Solvara.exe" : i == 1 ? "SolvaraTest.exe" : "Realm" + n + ".exe";
      side->addProduct(runtime::Dynamic(runtime::makeObject(
          {{"text", text}, {"icon", i % 2 ? "img/maximize-icon.png" : "img/exit-icon.png"}, {"exe", exe}})));
    }

    std::printf("ready\n");
    std::fflush(stdout);
    return app->exec();
  } catch (const runtime::Thrown& t) {
    std::fprintf(stderr, "Error: %s\n", t.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Error: %s\n", e.what());
  }
  return -1;
}
