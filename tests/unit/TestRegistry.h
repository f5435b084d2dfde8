#pragma once
// Registers every class once per test binary, as the process entry does.

#include "Registration.h"
#include "runtime/Reflect.h"

namespace testing_support {

inline void registerClassesOnce() {
  static bool done = [] {
    program::registerAllClasses();
    program::runStaticInitialisers();
    return true;
  }();
  (void)done;
}

}  // namespace testing_support
