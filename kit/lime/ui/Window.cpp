/*
 * Wraps one SDL window opened through the native WindowHost, keeping cached fields beside the
 * handle. __open fills the cache from the attribute record, then asks the host for a handle; if
 * one comes back, the cache takes SDL's actual position and size. While a handle exists, the
 * getters query SDL. Without one (before opening, after close, or when the host returns none) they
 * return the cache, and the size setters call __resized themselves.
 */
#include "lime/ui/Window.h"

#include <SDL.h>


#include "native/MessageBox.h"
#include "native/Video.h"
#include "native/WindowHost.h"

namespace lime::ui {

namespace {
SDL_Window* sdl(void* h) { return static_cast<SDL_Window*>(h); }
// SDL's dummy windows keep no state of their own beyond position and size.
bool nativeState(void* h) { return h && kit::native::Video::hasDisplay(); }
}  // namespace

// Closing through the host here too means a window dropped without close() still releases its
// native window.
Window::~Window() { kit::native::WindowHost::get().close(this); }

void Window::__open(const runtime::Dynamic& a) {
  title_ = a.field("title").isString() ? a.field("title").asString() : std::string();
  auto rate = a.field("frameRate");
  if (rate.isNumber()) frameRate_ = rate.asInt();
  // A missing or non-positive width or height falls back to 800 by 600.
  width_ = a.field("width").asInt() > 0 ? a.field("width").asInt() : 800;
  height_ = a.field("height").asInt() > 0 ? a.field("height").asInt() : 600;
  x_ = a.field("x").asInt();
  y_ = a.field("y").asInt();
  fullscreen_ = a.field("fullscreen").asBool();
  maximized_ = a.field("maximized").asBool();
  minimized_ = a.field("minimized").asBool();
  handle_ = kit::native::WindowHost::get().open(this, a, index_);
  if (handle_) {
    // The cache takes what SDL actually reports, not the requested values.
    SDL_GetWindowPosition(sdl(handle_), &x_, &y_);
    SDL_GetWindowSize(sdl(handle_), &width_, &height_);
  }
}

int Window::get_x() const {
  if (!handle_) return x_;
  int x, y;
  SDL_GetWindowPosition(sdl(handle_), &x, &y);
  return x;
}

int Window::get_y() const {
  if (!handle_) return y_;
  int x, y;
  SDL_GetWindowPosition(sdl(handle_), &x, &y);
  return y;
}

int Window::get_width() const {
  if (!handle_) return width_;
  int w, h;
  SDL_GetWindowSize(sdl(handle_), &w, &h);
  return w;
}

int Window::get_height() const {
  if (!handle_) return height_;
  int w, h;
  SDL_GetWindowSize(sdl(handle_), &w, &h);
  return h;
}

// Each setter moves the native window at once and keeps what it reports.
void Window::set_x(int v) {
  x_ = v;
  if (!handle_) return;
  // Passes the current y so that only x moves; reading back keeps both cached coordinates in step
  // with SDL.
  SDL_SetWindowPosition(sdl(handle_), v, get_y());
  SDL_GetWindowPosition(sdl(handle_), &x_, &y_);
}

void Window::set_y(int v) {
  y_ = v;
  if (!handle_) return;
  SDL_SetWindowPosition(sdl(handle_), get_x(), v);
  SDL_GetWindowPosition(sdl(handle_), &x_, &y_);
}

void Window::set_width(int v) {
  // Without a handle, an unchanged width does nothing and a changed one is announced through
  // __resized; with a handle, no __resized call is made here.
  if (!handle_) {
    if (v == width_) return;
    width_ = v;
    __resized();
    return;
  }
  SDL_SetWindowSize(sdl(handle_), v, get_height());
  SDL_GetWindowSize(sdl(handle_), &width_, &height_);
}

void Window::set_height(int v) {
  if (!handle_) {
    if (v == height_) return;
    height_ = v;
    __resized();
    return;
  }
  SDL_SetWindowSize(sdl(handle_), get_width(), v);
  SDL_GetWindowSize(sdl(handle_), &width_, &height_);
}

bool Window::get_minimized() const {
  if (!nativeState(handle_)) return minimized_;
  // The cached flag is ORed in, so this reads true while minimized_ is set, whatever SDL reports.
  return (SDL_GetWindowFlags(sdl(handle_)) & SDL_WINDOW_MINIMIZED) != 0 || minimized_;
}

void Window::set_minimized(bool v) {
  minimized_ = v;
  if (!handle_) return;
  if (v)
    SDL_MinimizeWindow(sdl(handle_));
  else
    SDL_RestoreWindow(sdl(handle_));
}

bool Window::get_maximized() const {
  if (!nativeState(handle_)) return maximized_;
  return (SDL_GetWindowFlags(sdl(handle_)) & SDL_WINDOW_MAXIMIZED) != 0;
}

void Window::set_maximized(bool v) {
  maximized_ = v;
  // Maximizing clears the cached minimized flag; otherwise get_minimized would keep reporting true
  // through its OR.
  if (v) minimized_ = false;
  if (!handle_) return;
  if (v)
    SDL_MaximizeWindow(sdl(handle_));
  else
    SDL_RestoreWindow(sdl(handle_));
}

bool Window::get_fullscreen() const {
  if (!nativeState(handle_)) return fullscreen_;
  return (SDL_GetWindowFlags(sdl(handle_)) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

std::string Window::get_title() const { return title_; }

int Window::get_frameRate() const { return frameRate_; }

void Window::alert(const std::optional<std::string>& message, const std::optional<std::string>& title) {
  // A missing title or message is shown as empty text, and the handle is passed on even when it is
  // null.
  kit::native::showMessageBox(handle_, title.value_or(""), message.value_or(""));
}

void Window::__drawNow() { kit::native::WindowHost::get().redraw(this); }

void Window::close() {
  kit::native::WindowHost::get().close(this);
  // With the handle cleared, later getters and setters use only the cached values.
  handle_ = nullptr;
}

}  // namespace lime::ui
