// Prints the redraws per second of a 1412x835 stage holding a 1412x835 RGBA
// bitmap scaled by 4/3 and three text fields, the frames and CPU seconds of
// a simulated long download (a worker's progress event every 5 ms for 10 s,
// each changing the speed text, the percentage every tenth), and the CPU
// seconds an idle window uses over 5 seconds. Run by hand, headless or
// under Xvfb:
//   SDL_VIDEODRIVER=dummy build/bench/render/bench_render
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/render/bench_render
#include <cairo.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "lime/graphics/Image.h"
#include "native/Loop.h"
#include "native/WindowHost.h"
#include "openfl/display/Application.h"
#include "native/Renderer.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/Sprite.h"
#include "openfl/text/Font.h"
#include "openfl/text/TextField.h"
#include "openfl/utils/ByteArray.h"
#include "runtime/Resources.h"

using namespace openfl::display;
using Clock = std::chrono::steady_clock;

namespace {

double cpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::shared_ptr<openfl::text::TextField> text(const std::string& font, double size, const std::string& align,
                                              double x, double y, double w, double h, const std::string& s) {
  auto t = openfl::text::TextField::__new();
  auto f = std::make_shared<openfl::text::TextFormat>(font, size, 0xFFFFFFu);
  f->align = align;
  t->set_defaultTextFormat(f);
  t->set_text(s);
  t->set_x(x);
  t->set_y(y);
  t->set_width(w);
  t->set_height(h);
  return t;
}

}  // namespace

int main() {
  auto app = std::make_shared<Application>();
  auto attrs = runtime::makeObject({{"borderless", true}, {"resizable", true}, {"frameRate", 60},
                                    {"title", "bench"}, {"width", 1412}, {"height", 835}, {"x", 0}, {"y", 0},
                                    {"context", runtime::makeObject({{"background", 0}})}});
  auto window = app->createWindow(runtime::Dynamic(attrs));
  auto stage = window->get_stage();

  // The picture at 1412x835, opaque noise so nothing is skipped.
  auto data = BitmapData::__new(1412, 835, true, 0);
  for (int y = 0; y < 835; ++y)
    for (int x = 0; x < 1412; ++x) data->setPixel32(x, y, 0x80000000u | ((x * 7 + y * 13) & 0xFFFFFF));
  auto view = Sprite::__new();
  auto bitmap = Bitmap::__new(data, std::nullopt, true);
  view->addChild(bitmap);
  auto electrolize = std::make_shared<openfl::text::Font>();
  electrolize->__fromBytes(runtime::Resources::getBytes("LIME_font_ui_ElectrolizeFont"));
  openfl::text::Font::registerFont(electrolize);
  auto openSans = std::make_shared<openfl::text::Font>();
  openSans->__fromBytes(runtime::Resources::getBytes("LIME_font_ui_OpenSansFont"));
  openfl::text::Font::registerFont(openSans);
  auto percentage = text("Electrolize", 20, "right", 679, 754, 48, 32, "100");
  view->addChild(percentage);
  view->addChild(text("Electrolize", 20, "left", 725, 754, 22, 32, "%"));
  auto status = text("Open Sans", 22, "center", 404, 226, 594, 38, "Checking for updates");
  view->addChild(status);
  view->set_scaleX(4.0 / 3);
  view->set_scaleY(4.0 / 3);
  stage->addChild(view);

  const int frames = 60;
  cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1412, 835);
  auto start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    view->__setRenderDirty();
    kit::native::renderStage(*stage, frame);
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  cairo_surface_destroy(frame);
  std::printf("redraws per second (1412x835 stage, bitmap x4/3, 3 text fields), drawing only: %.1f\n",
              frames / seconds);

  // Drawing and handing the image to the window (presents only with a display).
  auto& host = kit::native::WindowHost::get();
  start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    view->__setRenderDirty();
    host.redraw(window.get());
  }
  seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (window->__handle() && std::getenv("DISPLAY") && *std::getenv("DISPLAY"))
    std::printf("redraws per second, drawn and presented to the window: %.1f\n", frames / seconds);

  // Through the loop: forced redraws are capped at the window's frame rate.
  auto& loop = kit::native::Loop::main();
  int drawn = 0;
  start = Clock::now();
  while (std::chrono::duration<double>(Clock::now() - start).count() < 2) {
    view->__setRenderDirty();
    loop.runOnce(100);
    if (!stage->__renderDirty) ++drawn;
  }
  std::printf("loop redraws per second with a change every turn (frame rate 60; changes that are not input at most 15): %.1f\n", drawn / 2.0);

  // A download as the view sees it: progress posted from a worker thread,
  // as the HTTP transfers do.
  loop.runUntil([&] { return !stage->__renderDirty; }, 1000);
  {
    const int seconds = 10, everyMs = 5;
    std::atomic<bool> stop{false};
    int events = 0;
    std::thread worker([&] {
      while (!stop) {
        loop.post([&] {
          ++events;
          status->set_text("Downloading Installation Data... @ " + std::to_string(1000 + events % 977) + "KB/s");
          if (events % 10 == 0) percentage->set_text(std::to_string(events / 10 % 100) + ".0");
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
      }
    });
    auto frames0 = host.framesDrawn();
    double cpu0 = cpuSeconds();
    loop.setTimeout([&] { loop.quit(0); }, seconds * 1000);
    loop.run();
    stop = true;
    worker.join();
    loop.runPending();
    double cpu = cpuSeconds() - cpu0;
    auto frames = host.framesDrawn() - frames0;
    std::printf("simulated download, %d progress events over %d s: %llu frames (%.1f per second), %.3f CPU seconds\n",
                events, seconds, static_cast<unsigned long long>(frames), frames / double(seconds), cpu);
  }

  // Let the last frame go out, then sit idle until a timer ends it.
  loop.runUntil([&] { return !stage->__renderDirty; }, 1000);
  double cpu0 = cpuSeconds();
  loop.setTimeout([&] { loop.quit(0); }, 5000);
  loop.run();
  std::printf("CPU seconds used by the idle window over 5 s: %.3f\n", cpuSeconds() - cpu0);
  return 0;
}
