#pragma once
// A native window. Position, size and minimised state move the native
// window at once when set.

#include <optional>
#include <string>

#include "runtime/Dynamic.h"

namespace lime::ui {

class Window : public runtime::Object {
public:
  ~Window() override;

  int get_x() const;
  void set_x(int v);
  int get_y() const;
  void set_y(int v);
  int get_width() const;
  void set_width(int v);
  int get_height() const;
  void set_height(int v);
  bool get_minimized() const;
  void set_minimized(bool v);
  bool get_maximized() const;
  void set_maximized(bool v);
  bool get_fullscreen() const;
  std::string get_title() const;
  int get_frameRate() const;

  // A native message box owned by this window that returns when closed.
  // Without a display it writes "TITLE: MESSAGE" to standard error and
  // returns at once.
  void alert(const std::optional<std::string>& message = std::nullopt,
             const std::optional<std::string>& title = std::nullopt);
  void close();

  // Draws the window now, and shows it if it is to be seen and was not yet,
  // rather than at the event loop's next turn: for a view that is complete
  // before long work on the main thread.
  void __drawNow();

  // Opens the native window from an attribute record (borderless,
  // resizable, hidden, fullscreen, maximized, minimized, alwaysOnTop,
  // allowHighDPI, title, width, height, x, y, frameRate). Width and height 0
  // take a default size, null x and y centre the window. Where no display
  // can be opened, the window is only emulated.
  void __open(const runtime::Dynamic& attributes);

  // The native layer's handle (an SDL window), null when headless.
  void* __handle() const { return handle_; }

  // What the native layer learnt from the window system (the user
  // minimised or restored the window).
  void __noteMinimized(bool v) { minimized_ = v; }

  // The number of this window among those opened by the process (0 first).
  int __index() const { return index_; }

protected:
  // Called when an emulated window changes size (native windows report it
  // through the native layer's events instead).
  virtual void __resized() {}

  void* handle_ = nullptr;
  int index_ = -1;
  // What the window holds when there is no native window (headless runs).
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  bool minimized_ = false, maximized_ = false, fullscreen_ = false;
  std::string title_;
  int frameRate_ = 60;
};

}  // namespace lime::ui
