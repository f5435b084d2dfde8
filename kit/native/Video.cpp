#include "native/Video.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "native/EndRequest.h"

// Last: the window system's headers define macros that clash with other code.
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <type_traits>
#if SDL_VIDEO_DRIVER_X11_XINPUT2
#include <X11/extensions/XInput2.h>
#endif
#endif

namespace kit::native {

namespace {
constexpr int kFallbackWidth = 1024, kFallbackHeight = 768;
int state = 0;  // 0 not tried, 1 started, -1 failed
int standInWidth = 0, standInHeight = 0;
}  // namespace

bool Video::init() {
  if (state == 0) {
    // A press on an inactive window is still a press on our stage.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // We draw into a window surface ourselves; keep SDL from grabbing a GPU context for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A request to end is the kit's own (EndRequest).
    EndRequest::prepareSdl();
    state = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0 ? 1 : -1;
    EndRequest::watch();
  }
  return state == 1;
}

bool Video::hasDisplay() {
  if (!init()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

void Video::__setDesktopSize(int width, int height) {
  standInWidth = width;
  standInHeight = height;
}

void Video::desktopSize(int& width, int& height) {
  if (standInWidth > 0 && standInHeight > 0) {
    width = standInWidth;
    height = standInHeight;
    return;
  }
  width = kFallbackWidth;
  height = kFallbackHeight;
  SDL_DisplayMode mode;
  if (init() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    width = mode.w;
    height = mode.h;
  }
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

struct Watched {
  SDL_Window* sdl;
  ::Window x11;
  Uint32 id;
};
// Read and written on the main thread only: SDL pumps the window system's
// events there, and only those come to the filter as SDL_SYSWMEVENT.
std::vector<Watched> watched;
Uint32 motionEventType = 0;

// The pointer's place on the screen and the window of a motion or an
// arrival; false for every other event.
bool pointerPlace(const XEvent& e, ::Window& target, int& screenX, int& screenY) {
  switch (e.type) {
    case MotionNotify:
      target = e.xmotion.window;
      screenX = e.xmotion.x_root;
      screenY = e.xmotion.y_root;
      return true;
    // A jump into the window brings no motion of its own.
    case EnterNotify:
      target = e.xcrossing.window;
      screenX = e.xcrossing.x_root;
      screenY = e.xcrossing.y_root;
      return true;
#if SDL_VIDEO_DRIVER_X11_XINPUT2
    case GenericEvent: {
      // The event's data is there only while SDL hands the message out:
      // SDL frees it before the message is read from the queue.
      const XGenericEventCookie& c = e.xcookie;
      if (c.evtype != XI_Motion || !c.data) return false;
      const auto* d = static_cast<const XIDeviceEvent*>(c.data);
      if (d->extension != c.extension || d->evtype != XI_Motion) return false;
      target = d->event;
      screenX = static_cast<int>(std::floor(d->root_x));
      screenY = static_cast<int>(std::floor(d->root_y));
      return true;
    }
#endif
    default:
      return false;
  }
}

// Turns a pointer motion over one of our windows into the kit's event, in
// its place in the queue, and drops every other message of the window
// system: nothing else reads them.
int SDLCALL motionFilter(void*, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT) return 1;
  const SDL_SysWMmsg* m = event->syswm.msg;
  ::Window target;
  int x, y;
  if (!m || m->subsystem != SDL_SYSWM_X11 || !pointerPlace(m->msg.x11.event, target, x, y)) return 0;
  for (const auto& w : watched) {
    if (w.x11 != target) continue;
    SDL_Event motion{};
    motion.user.type = motionEventType;
    motion.user.timestamp = event->common.timestamp;
    motion.user.windowID = w.id;
    motion.user.data1 = reinterpret_cast<void*>(static_cast<std::intptr_t>(x));
    motion.user.data2 = reinterpret_cast<void*>(static_cast<std::intptr_t>(y));
    *event = motion;
    return 1;
  }
  return 0;
}

}  // namespace
#endif

bool Video::watchNativeMotion(std::uint32_t eventType) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!hasDisplay()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  motionEventType = eventType;
  SDL_SetEventFilter(&motionFilter, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
#else
  (void)eventType;
  return false;
#endif
}

void Video::watchWindow(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    watched.push_back({window, info.info.x11.window, SDL_GetWindowID(window)});
#else
  (void)window;
#endif
}

void Video::forgetWindow(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  watched.erase(std::remove_if(watched.begin(), watched.end(), [&](const Watched& w) { return w.sdl == window; }),
                watched.end());
#else
  (void)window;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The few Xlib calls that SDL makes no use of for us, from the library that
// SDL itself loaded.
struct Xlib {
  decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
  decltype(&XCreatePixmap) createPixmap = nullptr;
  decltype(&XFreePixmap) freePixmap = nullptr;
  decltype(&XCreateGC) createGC = nullptr;
  decltype(&XFreeGC) freeGC = nullptr;
  decltype(&XCreateImage) createImage = nullptr;
  decltype(&XPutImage) putImage = nullptr;
  decltype(&XSetWindowBackgroundPixmap) setWindowBackgroundPixmap = nullptr;
  decltype(&XFlush) flush = nullptr;
  bool loaded = false;

  static const Xlib& get() {
    static const Xlib x = load();
    return x;
  }

 private:
  static Xlib load() {
    Xlib x;
#ifdef SDL_VIDEO_DRIVER_X11_DYNAMIC
    void* lib = dlopen(SDL_VIDEO_DRIVER_X11_DYNAMIC, RTLD_NOW | RTLD_LOCAL);
#else
    void* lib = RTLD_DEFAULT;
#endif
    if (!lib) return x;
    auto find = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
    };
    find(x.getWindowAttributes, "XGetWindowAttributes");
    find(x.createPixmap, "XCreatePixmap");
    find(x.freePixmap, "XFreePixmap");
    find(x.createGC, "XCreateGC");
    find(x.freeGC, "XFreeGC");
    find(x.createImage, "XCreateImage");
    find(x.putImage, "XPutImage");
    find(x.setWindowBackgroundPixmap, "XSetWindowBackgroundPixmap");
    find(x.flush, "XFlush");
    x.loaded = x.getWindowAttributes && x.createPixmap && x.freePixmap && x.createGC && x.freeGC && x.createImage &&
               x.putImage && x.setWindowBackgroundPixmap && x.flush;
    return x;
  }
};

// The frame as the window's background: the X server paints it the moment
// the window appears. False where that cannot be done.
bool frameAsBackground(const SDL_SysWMinfo& info, SDL_Surface* frame, Pixmap& pixmap) {
  const Xlib& x = Xlib::get();
  if (!x.loaded || !frame || frame->format->BitsPerPixel != 32) return false;
  Display* d = info.info.x11.display;
  ::Window w = info.info.x11.window;
  XWindowAttributes a;
  if (!x.getWindowAttributes(d, w, &a) || a.width != frame->w || a.height != frame->h) return false;
  XImage* image = x.createImage(d, a.visual, a.depth, ZPixmap, 0, static_cast<char*>(frame->pixels), frame->w,
                                frame->h, 32, frame->pitch);
  if (!image) return false;
  // The pixels are in this machine's order; Xlib turns them for the server.
  image->byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
  pixmap = x.createPixmap(d, w, frame->w, frame->h, a.depth);
  GC gc = x.createGC(d, pixmap, 0, nullptr);
  x.putImage(d, pixmap, gc, image, 0, 0, 0, 0, frame->w, frame->h);
  x.freeGC(d, gc);
  image->data = nullptr;  // the surface's, not the image's
  XDestroyImage(image);
  x.setWindowBackgroundPixmap(d, w, pixmap);
  return true;
}

}  // namespace
#endif

bool Video::showWithFrame(SDL_Window* window, SDL_Surface* frame) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  Pixmap pixmap = 0;
  bool background = SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
                    frameAsBackground(info, frame, pixmap);
  SDL_ShowWindow(window);
  if (background) {
    // Back to none: the window keeps what it shows, and a later resize
    // would fill the new part with pieces of this frame.
    const Xlib& x = Xlib::get();
    x.setWindowBackgroundPixmap(info.info.x11.display, info.info.x11.window, None);
    x.freePixmap(info.info.x11.display, pixmap);
    x.flush(info.info.x11.display);
  }
  return background;
#else
  (void)frame;
  SDL_ShowWindow(window);
  return false;
#endif
}

void Video::pointerMotion(const SDL_Event& event, std::uint32_t& windowId, int& screenX, int& screenY) {
  windowId = event.user.windowID;
  screenX = static_cast<int>(reinterpret_cast<std::intptr_t>(event.user.data1));
  screenY = static_cast<int>(reinterpret_cast<std::intptr_t>(event.user.data2));
}

}  // namespace kit::native
