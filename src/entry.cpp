// The process entry: boots the runtime, registers every class, runs the
// static initialisers and calls ApplicationMain.main. A value thrown on the
// way (before the loop, or out of it) ends the run with the "Error" message
// box and -1. Every course ends through the process exit.

#include <cstring>
#include <string>

#include "ApplicationMain.h"
#include "Registration.h"
#include "lime/system/System.h"
#include "native/Folder.h"
#include "native/Loop.h"
#include "native/MessageBox.h"
#include "platform/CommandLine.h"
#include "platform/Export.h"
#include "platform/Process.h"
#include "runtime/Std.h"
#include "runtime/Thrown.h"
#include "runtime/Trace.h"

// Hybrid-graphics drivers run the process on the discrete GPU when these are
// exported with the value 1.
extern "C" {
SNS_EXPORT int NvOptimusEnablement = 1;
SNS_EXPORT int AmdPowerXpressRequestHighPerformance = 1;
}

namespace {

void cffiTrace(const char* text) { runtime::trace(runtime::Dynamic(std::string(text ? text : "null"))); }

struct CffiEntry {
  const char* name;
  void* function;
};

// The runtime's callbacks that a native extension can look up by name.
const CffiEntry kCffi[] = {
    {"hx_trace", reinterpret_cast<void*>(&cffiTrace)},
};

}  // namespace

extern "C" SNS_EXPORT void* hx_cffi(const char* name) {
  if (!name) return nullptr;
  for (auto& e : kCffi)
    if (std::strcmp(e.name, name) == 0) return e.function;
  return nullptr;
}

namespace {

// The text of the "Error" box for what reached the handler.
std::string errorText() {
  try {
    throw;
  } catch (const runtime::Thrown& t) {
    return runtime::Std::string(t.value());
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "null";
  }
}

// Room for the files an install holds open at once: a few hundred files
// written ahead of their turn or on their way into place, the folders and
// the connections.
constexpr std::size_t OPEN_FILES = 1024;

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts (see reserveOpenFiles).
  kit::native::reserveOpenFiles(OPEN_FILES);
  lime::system::System::__setArguments(platform::commandLineArguments(argc, argv));
  int code = 0;
  try {
    program::registerAllClasses();
    program::runStaticInitialisers();
    ApplicationMain::main();
    while (kit::native::Loop::main().runPending()) {
    }
  } catch (...) {
    kit::native::showMessageBox(nullptr, "Error", errorText());
    code = -1;
  }
  // Never back through main: the static destructors would run while the
  // kit's workers may still post into the loop.
  platform::exitProcess(code);
}
