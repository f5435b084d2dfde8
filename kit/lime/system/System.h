#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/Dynamic.h"

namespace lime::system {

class System {
public:
  // The process's command-line arguments after the program's own path.
  static std::vector<std::string> arguments();
  static void __setArguments(std::vector<std::string> args);

  static void __registerEntryPoint(const std::string& name, const runtime::Dynamic& fn);
  // Applies every "--window-NAME=VALUE" argument to the attribute record or
  // its context, and copies other NAME=VALUE arguments into `parameters`.
  static void __parseArguments(const runtime::Dynamic& attributes);
  // Dispatches the application's exit and ends the process with the code.
  static void exit(int code);
};

}  // namespace lime::system
