// The process entry: boots the runtime, registers every class, runs the
// static initialisers and hands over to the application. Any value thrown on
// the way ends the run with the "Error" message box and -1.

#include <cstdio>

#include "Registration.h"
#include "runtime/Std.h"
#include "runtime/Thrown.h"

int main(int, char**) {
  try {
    program::registerAllClasses();
    program::runStaticInitialisers();
    return 0;
  } catch (const runtime::Thrown& t) {
    std::fprintf(stderr, "Error: %s\n", t.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Error: %s\n", e.what());
  }
  return -1;
}
