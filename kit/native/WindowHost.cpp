#include "native/WindowHost.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "native/Renderer.h"
#include "native/Video.h"
#include "openfl/display/Stage.h"
#include "openfl/display/Window.h"
#include "openfl/events/Event.h"

namespace kit::native {

namespace {
constexpr int kDefaultWidth = 800, kDefaultHeight = 600;
// The redraw rate for changes that no input of the user's made.
constexpr int kBackgroundFrameRate = 15;

openfl::display::StagePtr stageOf(lime::ui::Window* w) {
  auto* ow = dynamic_cast<openfl::display::Window*>(w);
  return ow ? ow->get_stage() : nullptr;
}

bool flag(const runtime::Dynamic& attrs, const char* name) { return attrs.field(name).asBool(); }

}  // namespace

WindowHost& WindowHost::get() {
  static WindowHost* host = new WindowHost();  // lives as long as the process
  return *host;
}

WindowHost::WindowHost() { Loop::main().setBackend(this); }

// Read each time, so a test can turn screenshots on after start-up.
std::string WindowHost::screenshotDir() {
  const char* dir = std::getenv("SNS_SCREENSHOT_DIR");
  return dir ? dir : "";
}

SDL_Window* WindowHost::open(lime::ui::Window* window, const runtime::Dynamic& attrs, int& index) {
  Entry e;
  e.window = window;
  e.index = index = nextIndex_++;
  if (Video::init()) {
    if (!wakeEvent_) {
      Uint32 first = SDL_RegisterEvents(2);
      if (first != static_cast<Uint32>(-1)) {
        motionEvent_ = first + 1;
        nativeMotion_ = Video::watchNativeMotion(motionEvent_);
        wakeEvent_ = first;
      }
    }
    int w = attrs.field("width").asInt(), h = attrs.field("height").asInt();
    if (w <= 0) w = kDefaultWidth;
    if (h <= 0) h = kDefaultHeight;
    auto xv = attrs.field("x"), yv = attrs.field("y");
    int x = xv.isNumber() ? xv.asInt() : SDL_WINDOWPOS_CENTERED;
    int y = yv.isNumber() ? yv.asInt() : SDL_WINDOWPOS_CENTERED;
    Uint32 flags = 0;
    if (flag(attrs, "borderless")) flags |= SDL_WINDOW_BORDERLESS;
    if (flag(attrs, "resizable")) flags |= SDL_WINDOW_RESIZABLE;
    // Shown with its first frame that has something to show, not before:
    // an empty window would stand black on the screen until then.
    flags |= SDL_WINDOW_HIDDEN;
    e.wantShown = !flag(attrs, "hidden");
    if (flag(attrs, "fullscreen")) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (flag(attrs, "maximized")) flags |= SDL_WINDOW_MAXIMIZED;
    if (flag(attrs, "minimized")) flags |= SDL_WINDOW_MINIMIZED;
    if (flag(attrs, "alwaysOnTop")) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (flag(attrs, "allowHighDPI")) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    auto title = attrs.field("title");
    std::string t = title.isString() ? title.asString() : std::string();
    e.sdl = SDL_CreateWindow(t.c_str(), x, y, w, h, flags);
    if (e.sdl) {
      e.id = SDL_GetWindowID(e.sdl);
      if (nativeMotion_) Video::watchWindow(e.sdl);
    }
  }
  entries_.push_back(e);
  return e.sdl;
}

void WindowHost::close(lime::ui::Window* window) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.window == window; });
  if (it == entries_.end()) return;
  if (it->sdl) {
    Video::forgetWindow(it->sdl);
    SDL_DestroyWindow(it->sdl);
  }
  if (it->frame) cairo_surface_destroy(it->frame);
  entries_.erase(it);
}

WindowHost::Entry* WindowHost::find(Uint32 sdlId) {
  for (auto& e : entries_)
    if (e.sdl && e.id == sdlId) return &e;
  return nullptr;
}

WindowHost::Entry* WindowHost::find(lime::ui::Window* w) {
  for (auto& e : entries_)
    if (e.window == w) return &e;
  return nullptr;
}

// Without a native window there is nothing SDL could tell us, so we sleep on
// our own condition instead; SDL's wait would poll.
void WindowHost::waitAndDispatch(int timeoutMs) {
  bool native = Video::hasDisplay() &&
                std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.sdl != nullptr; });
  if (native) {
    SDL_Event ev;
    int got = timeoutMs < 0 ? SDL_WaitEvent(&ev) : SDL_WaitEventTimeout(&ev, timeoutMs);
    {
      std::lock_guard lock(mutex_);
      woken_ = false;
    }
    if (!got) return;
    dispatch(ev);
    while (SDL_PollEvent(&ev)) dispatch(ev);
    return;
  }
  {
    std::unique_lock lock(mutex_);
    auto ready = [&] { return woken_; };
    if (timeoutMs < 0)
      cv_.wait(lock, ready);
    else
      cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    woken_ = false;
  }
  if (Video::init()) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) dispatch(ev);
  }
}

void WindowHost::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  cv_.notify_all();
  if (wakeEvent_) {
    SDL_Event ev{};
    ev.type = wakeEvent_;
    SDL_PushEvent(&ev);
  }
}

void WindowHost::dispatch(const SDL_Event& ev) {
  if (ev.type == SDL_QUIT) {
    Loop::main().quit(0);
    return;
  }
  Entry* e = nullptr;
  switch (ev.type) {
    case SDL_WINDOWEVENT: e = find(ev.window.windowID); break;
    case SDL_MOUSEMOTION:
      if (nativeMotion_) return;  // each also comes as the window system's own (motionEvent_)
      e = find(ev.motion.windowID);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: e = find(ev.button.windowID); break;
    case SDL_MOUSEWHEEL: e = find(ev.wheel.windowID); break;
    default:
      if (ev.type != motionEvent_ || !motionEvent_) return;
      e = find(ev.user.windowID);
      break;
  }
  if (!e) return;
  Uint32 id = e->id;
  auto stage = stageOf(e->window);
  if (!stage) return;
  // Tell what this event changed from what was waiting to be drawn.
  bool wasDirty = stage->__renderDirty;
  stage->__renderDirty = false;
  dispatchTo(*e, *stage, ev);
  // A listener may have opened or closed windows meanwhile.
  if (Entry* again = find(id); again && stage->__renderDirty) again->changedByInput = true;
  stage->__renderDirty = stage->__renderDirty || wasDirty;
}

// The pointer in the window's coordinates as they are now, from its place
// on the screen: a drag moves the window between the pointer's moves.
void WindowHost::pointerInWindow(const Entry& e, int screenX, int screenY, double& x, double& y) const {
  int wx = 0, wy = 0;
  if (e.sdl) SDL_GetWindowPosition(e.sdl, &wx, &wy);
  x = screenX - wx;
  y = screenY - wy;
}

void WindowHost::dispatchTo(Entry& e, openfl::display::Stage& stage, const SDL_Event& ev) {
  double x = 0, y = 0;
  switch (ev.type) {
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (e.frame) {
            cairo_surface_destroy(e.frame);
            e.frame = nullptr;
          }
          stage.__renderDirty = true;
          stage.dispatchEvent(std::make_shared<openfl::events::Event>(openfl::events::Event::RESIZE));
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          e.window->__noteMinimized(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          e.window->__noteMinimized(false);
          stage.__renderDirty = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          stage.__renderDirty = true;
          break;
        case SDL_WINDOWEVENT_ENTER:
          e.pointerInside = true;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          e.pointerInside = false;
          stage.__onMouseLeave();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          Loop::main().quit(0);
          break;
        default: break;
      }
      break;
    case SDL_MOUSEMOTION: {
      int wx = 0, wy = 0;
      if (e.sdl) SDL_GetWindowPosition(e.sdl, &wx, &wy);
      pointerScreenX_ = wx + ev.motion.x;
      pointerScreenY_ = wy + ev.motion.y;
      // Where the pointer is now rather than where it was in the window when
      // it moved: a drag moves the window between the pointer's moves.
      if (e.sdl && Video::hasDisplay()) SDL_GetGlobalMouseState(&pointerScreenX_, &pointerScreenY_);
      e.pointerInside = true;
      pointerInWindow(e, pointerScreenX_, pointerScreenY_, x, y);
      stage.__onMouseMove(x, y);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.button == SDL_BUTTON_LEFT) stage.__onMouseDown(ev.button.x, ev.button.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button == SDL_BUTTON_LEFT) stage.__onMouseUp(ev.button.x, ev.button.y);
      break;
    case SDL_MOUSEWHEEL:
      stage.__onMouseWheel(ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y);
      break;
    default: {  // motionEvent_
      Uint32 id;
      Video::pointerMotion(ev, id, pointerScreenX_, pointerScreenY_);
      e.pointerInside = true;
      pointerInWindow(e, pointerScreenX_, pointerScreenY_, x, y);
      stage.__onMouseMove(x, y);
      break;
    }
  }
  updateCursor(stage);
}

void WindowHost::updateCursor(const openfl::display::Stage& stage) {
  bool hand = stage.__wantsHandCursor();
  if (hand == handCursor_) return;
  if (!arrow_) arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  if (!hand_) hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  SDL_SetCursor(hand ? hand_ : arrow_);
  handCursor_ = hand;
}

// What lies under a pointer that stands still can change too: the window
// grew or moved under it (a maximise), or the display list changed there.
void WindowHost::followStillPointer(Entry& e, openfl::display::Stage& stage) {
  if (!e.sdl || !e.pointerInside || !Video::hasDisplay()) return;
  double x, y;
  pointerInWindow(e, pointerScreenX_, pointerScreenY_, x, y);
  stage.__onPointerStill(x, y);
  updateCursor(stage);
}

bool WindowHost::showsFrame(const Entry& e, openfl::display::Stage& stage, bool& show) {
  // A window is shown with its first frame that has something in it.
  show = !e.shown && e.wantShown && !stage.__getLocalBounds().isEmpty();
  return e.shown || show;
}

void WindowHost::present(Entry& e, openfl::display::Stage& stage, int w, int h) {
  bool show;
  if (!showsFrame(e, stage, show)) return;
  SDL_Surface* target = SDL_GetWindowSurface(e.sdl);
  if (!target) return;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(e.frame), w, h, 32,
                                                        cairo_image_surface_get_stride(e.frame),
                                                        SDL_PIXELFORMAT_ARGB8888);
  if (!src) return;
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(src, nullptr, target, nullptr);
  SDL_FreeSurface(src);
  showOrUpdate(e, target, show);
}

void WindowHost::showOrUpdate(Entry& e, SDL_Surface* target, bool show) {
  // The frame is ready before the window appears: what the window shows
  // first is this frame.
  bool presented = false;
  if (show) {
    presented = Video::showWithFrame(e.sdl, target);
    e.shown = true;
  }
  if (!presented) SDL_UpdateWindowSurface(e.sdl);
}

bool WindowHost::drawInPlace(Entry& e, openfl::display::Stage& stage, int w, int h) {
  bool show;
  if (!showsFrame(e, stage, show)) return false;
  SDL_Surface* target = SDL_GetWindowSurface(e.sdl);
  // 32 bits a pixel, blue first in memory: cairo's own layout. The stage
  // paints an opaque background first, so the unused byte never shows.
  if (!target || target->w != w || target->h != h ||
      (target->format->format != SDL_PIXELFORMAT_RGB888 && target->format->format != SDL_PIXELFORMAT_ARGB8888))
    return false;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  cairo_surface_t* frame = cairo_image_surface_create_for_data(static_cast<unsigned char*>(target->pixels),
                                                               CAIRO_FORMAT_RGB24, w, h, target->pitch);
  bool made = cairo_surface_status(frame) == CAIRO_STATUS_SUCCESS;
  if (made) renderStage(stage, frame);
  cairo_surface_destroy(frame);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (!made) return false;
  if (e.frame) {
    cairo_surface_destroy(e.frame);
    e.frame = nullptr;
  }
  showOrUpdate(e, target, show);
  return true;
}

int WindowHost::msUntilFrame(const Entry& e) const {
  int rate = e.window->get_frameRate();
  if (rate <= 0) rate = 60;
  if (!e.changedByInput) rate = std::min(rate, kBackgroundFrameRate);
  auto due = e.lastFrame + std::chrono::microseconds(1000000 / rate);
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left) + 1;
}

int WindowHost::nextDeadlineMs() {
  int best = -1;
  for (auto& e : entries_) {
    auto stage = stageOf(e.window);
    if (!stage || !stage->__renderDirty) continue;
    if (!e.sdl && screenshotDir().empty()) continue;
    int t = msUntilFrame(e);
    if (best < 0 || t < best) best = t;
  }
  return best;
}

void WindowHost::afterTurn() {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    auto& e = entries_[i];
    auto stage = stageOf(e.window);
    if (!stage || !stage->__renderDirty || msUntilFrame(e) > 0) continue;
    followStillPointer(e, *stage);
    draw(e);
  }
}

void WindowHost::redraw(lime::ui::Window* window) {
  if (Entry* e = find(window)) draw(*e);
}

void WindowHost::draw(Entry& e) {
  auto stage = stageOf(e.window);
  if (!stage) return;
  stage->__renderDirty = false;
  e.changedByInput = false;
  e.lastFrame = Clock::now();
  bool onScreen = e.sdl && Video::hasDisplay();
  std::string shots = screenshotDir();
  if (!onScreen && shots.empty()) return;
  ++framesDrawn_;
  int w = std::max(1, e.window->get_width()), h = std::max(1, e.window->get_height());
  // No second frame in memory and no copy of it, unless a picture of it is
  // to be written too.
  if (onScreen && shots.empty() && drawInPlace(e, *stage, w, h)) return;
  if (e.frame && (cairo_image_surface_get_width(e.frame) != w || cairo_image_surface_get_height(e.frame) != h)) {
    cairo_surface_destroy(e.frame);
    e.frame = nullptr;
  }
  if (!e.frame) e.frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  renderStage(*stage, e.frame);
  if (onScreen) present(e, *stage, w, h);
  if (!shots.empty()) writeSurfaceToPng(e.frame, shots + "/window-" + std::to_string(e.index) + ".png");
}

}  // namespace kit::native
