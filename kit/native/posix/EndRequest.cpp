#include "native/EndRequest.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>

#include "native/Loop.h"

namespace kit::native {

namespace {

std::atomic<bool> ending{false};
std::atomic<bool> boxShowing{false};
pid_t launcher = 0;
// The signal handler's one way out: a byte for the watcher thread.
int signalPipe[2] = {-1, -1};
// A box's process writes its number here as it starts.
int boxPipe[2] = {-1, -1};

void onSignal(int) {
  int saved = errno;
  ending.store(true);
  char b = 1;
  [[maybe_unused]] auto n = write(signalPipe[1], &b, 1);
  errno = saved;
}

// Runs in every child that the process forks; acts only in the one that
// shows a message box. The launcher's handlers would keep it from ending.
void inBoxProcess() {
  if (!boxShowing.load()) return;
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
#ifdef __linux__
  // Never outlive the launcher, however it ends.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != launcher) _exit(1);
#endif
  if (ending.load()) _exit(1);
  pid_t self = getpid();
  [[maybe_unused]] auto n = write(boxPipe[1], &self, sizeof self);
}

// Ends the box's process: the box returns as if closed.
void closeBox() {
  pollfd p{boxPipe[0], POLLIN, 0};
  pid_t box = 0;
  // It may be starting yet.
  if (poll(&p, 1, 2000) > 0 && read(boxPipe[0], &box, sizeof box) == sizeof box && box > 0) kill(box, SIGTERM);
}

void watcher() {
  for (;;) {
    char b;
    ssize_t n = read(signalPipe[0], &b, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    if (boxShowing.load()) closeBox();
    Loop::main().post([] { Loop::main().quit(0); });
  }
}

bool makePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  return true;
}

void drain(int fd) {
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  char buf[64];
  while (read(fd, buf, sizeof buf) > 0) {
  }
  fcntl(fd, F_SETFL, flags);
}

}  // namespace

void EndRequest::prepareSdl() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

void EndRequest::watch() {
  static std::once_flag once;
  std::call_once(once, [] {
    prepareSdl();
    if (!makePipe(signalPipe) || !makePipe(boxPipe)) return;
    launcher = getpid();
    pthread_atfork(nullptr, nullptr, &inBoxProcess);
    std::thread(&watcher).detach();
    struct sigaction a = {};
    a.sa_handler = &onSignal;
    sigemptyset(&a.sa_mask);
    a.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &a, nullptr);
    sigaction(SIGINT, &a, nullptr);
  });
}

bool EndRequest::requested() { return ending.load(); }

EndRequest::Box::Box() {
  if (boxPipe[0] >= 0) drain(boxPipe[0]);  // a number from an earlier box
  boxShowing.store(true);
}

EndRequest::Box::~Box() { boxShowing.store(false); }

}  // namespace kit::native
