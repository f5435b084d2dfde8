// window-watch TITLE COMMAND [ARG...]
//
// Starts COMMAND and watches, on the X server of DISPLAY, the top-level
// windows titled TITLE that it shows. One line per change, with the
// milliseconds since COMMAND was started (fractions to 0.01 ms):
//   map MS ID W H          a window with the title became visible
//   frame MS ID W H KIND   what it shows changed; KIND is "black" (every
//                          sampled pixel black) or "content"
//   unmap MS ID
//   exit MS CODE           COMMAND ended (CODE: its exit code, or 128 + the
//                          signal that ended it)
// The window is sampled about every half millisecond, along nine rows
// across its height; a frame shown for less than that can be missed. Ends
// with COMMAND's exit code.
//
// With WINDOW_WATCH_FRAMES set to a folder, each frame is also written
// there whole, as frame-N.ppm (N from 1, in the order of the frame lines).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point started;

double ms() { return std::chrono::duration<double, std::milli>(Clock::now() - started).count(); }

// A window that goes away between two requests is no reason to stop.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

struct Watched {
  int width = 0, height = 0;
  std::uint64_t signature = 0;
  bool sampled = false;
};

bool titled(Display* d, Window w, const char* title) {
  char* name = nullptr;
  bool match = XFetchName(d, w, &name) && name && std::strcmp(name, title) == 0;
  if (name) XFree(name);
  return match;
}

// What the window shows along nine rows: a hash, and whether all is black.
bool sample(Display* d, Window w, int width, int height, std::uint64_t& signature, bool& black) {
  signature = 1469598103934665603ull;
  black = true;
  for (int i = 1; i <= 9; ++i) {
    XImage* row = XGetImage(d, w, 0, height * i / 10, width, 1, AllPlanes, ZPixmap);
    if (!row) return false;
    for (int x = 0; x < width; ++x) {
      unsigned long p = XGetPixel(row, x, 0) & 0xFFFFFF;
      if (p) black = false;
      signature = (signature ^ p) * 1099511628211ull;
    }
    XDestroyImage(row);
  }
  return true;
}

// The whole window as a binary PPM.
void save(Display* d, Window w, int width, int height, const std::string& path) {
  XImage* image = XGetImage(d, w, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    std::string row(static_cast<std::size_t>(width) * 3, '\0');
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        unsigned long p = XGetPixel(image, x, y);
        row[x * 3] = static_cast<char>(p >> 16 & 0xFF);
        row[x * 3 + 1] = static_cast<char>(p >> 8 & 0xFF);
        row[x * 3 + 2] = static_cast<char>(p & 0xFF);
      }
      std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
  }
  XDestroyImage(image);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window-watch TITLE COMMAND [ARG...]\n");
    return 2;
  }
  const char* title = argv[1];
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "window-watch: no X display\n");
    return 2;
  }
  XSetErrorHandler(ignoreErrors);
  Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);

  started = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror("window-watch: exec");
    _exit(127);
  }
  if (child < 0) {
    std::perror("window-watch: fork");
    return 2;
  }

  const char* frames = std::getenv("WINDOW_WATCH_FRAMES");
  int saved = 0;
  std::map<Window, Watched> shown;
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && titled(d, e.xmap.window, title)) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, e.xmap.window, &a)) continue;
        shown[e.xmap.window] = {a.width, a.height, 0, false};
        std::printf("map %.2f %lu %d %d\n", ms(), e.xmap.window, a.width, a.height);
      } else if (e.type == ConfigureNotify && shown.count(e.xconfigure.window)) {
        shown[e.xconfigure.window].width = e.xconfigure.width;
        shown[e.xconfigure.window].height = e.xconfigure.height;
      } else if ((e.type == UnmapNotify || e.type == DestroyNotify) && shown.count(e.xany.window)) {
        Window w = e.type == UnmapNotify ? e.xunmap.window : e.xdestroywindow.window;
        shown.erase(w);
        std::printf("unmap %.2f %lu\n", ms(), w);
      }
    }
    for (auto& [w, s] : shown) {
      std::uint64_t signature;
      bool black;
      if (s.width <= 0 || s.height <= 0 || !sample(d, w, s.width, s.height, signature, black)) continue;
      if (s.sampled && signature == s.signature) continue;
      s.sampled = true;
      s.signature = signature;
      std::printf("frame %.2f %lu %d %d %s\n", ms(), w, s.width, s.height, black ? "black" : "content");
      if (frames) save(d, w, s.width, s.height, std::string(frames) + "/frame-" + std::to_string(++saved) + ".ppm");
    }
    std::fflush(stdout);
    int status;
    if (waitpid(child, &status, WNOHANG) == child) {
      int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      std::printf("exit %.2f %d\n", ms(), code);
      std::fflush(stdout);
      XCloseDisplay(d);
      return code;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}
