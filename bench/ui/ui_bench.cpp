// Building and drawing the views: the picture's decode, the patcher view,
// the full launcher window, and a progress update of the patcher view.
// Run with SDL_VIDEODRIVER=dummy and no DISPLAY.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "UiTestSupport.h"
#include "ui/LoadingScreen.h"
#include "ui/PatcherUI.h"
#include "ui/Window.h"

// Class registration runs before the timed loop, so each iteration measures only building a
// LoadingScreen at 0, 0.
static void LoadingScreenDecode(benchmark::State& state) {
  testing_support::registerClassesOnce();
  for (auto _ : state) benchmark::DoNotOptimize(ui::LoadingScreen::__new(0, 0));
}
BENCHMARK(LoadingScreenDecode)->Unit(benchmark::kMillisecond);

static void PatcherViewBuild(benchmark::State& state) {
  auto stage = testing_support::rootStage(400, 64);
  for (auto _ : state) {
    auto view = ui::PatcherUI::__new(stage);
    // Removing the new view again keeps the stage's children from growing with the iteration
    // count.
    stage->removeChild(view);
  }
}
BENCHMARK(PatcherViewBuild)->Unit(benchmark::kMicrosecond);

static void PatcherProgressAndDraw(benchmark::State& state) {
  auto stage = testing_support::rootStage(400, 64);
  auto view = ui::PatcherUI::__new(stage);
  double p = 0;
  for (auto _ : state) {
    // Progress steps up by 0.1 from 0.1 and goes back to 0 once it reaches 100, so every iteration
    // sets a new value.
    view->setProgress(p = p >= 100 ? 0 : p + 0.1);
    // The caller owns each rendered surface, so it is destroyed right away rather than kept.
    cairo_surface_destroy(kit::native::renderStageToSurface(*stage));
  }
}
BENCHMARK(PatcherProgressAndDraw)->Unit(benchmark::kMicrosecond);

static void LauncherWindowBuildAndDraw(benchmark::State& state) {
  auto stage = testing_support::rootStage(1000, 700);
  for (auto _ : state) {
    auto window = ui::Window::__new(openfl::Lib::current);
    cairo_surface_destroy(kit::native::renderStageToSurface(*stage));
    // The window comes off openfl::Lib::current after its draw, so each iteration builds and draws
    // one window.
    openfl::Lib::current->removeChild(window);
  }
}
BENCHMARK(LauncherWindowBuildAndDraw)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
