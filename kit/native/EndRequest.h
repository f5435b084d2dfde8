#pragma once
// A request from outside to end the run: SIGTERM (a session that ends,
// `kill`) or SIGINT (Ctrl+C). The kit takes these signals from SDL and
// ends the run at once, as when its loop is told to quit. While a message
// box is shown, the box goes away as if the user had closed it, so the run
// ends with what follows the box (its exit code, its clean-up). Where the
// system sends no such signals (Windows), nothing here does anything.
// kit/native/posix and kit/native/windows implement it.

namespace kit::native {

class EndRequest {
public:
  // Before SDL starts: SDL is to leave the signals alone.
  static void prepareSdl();
  // Takes over the signals, once (SDL started or not). Its watcher thread
  // is best started after SDL: SDL's start takes a third longer in a
  // process that runs a second thread already.
  static void watch();
  // Whether an end was asked for.
  static bool requested();

  // Around a message box that blocks the main thread until it is closed:
  // the box's own process (SDL shows it from a child process on X11) ends
  // with the run.
  class Box {
  public:
    Box();
    ~Box();
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;
  };
};

}  // namespace kit::native
