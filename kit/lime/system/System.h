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
  // The function registered under the name; null when there is none.
  static runtime::Dynamic __entryPoint(const std::string& name);
  // Applies every "--window-NAME=VALUE" argument to the attribute record or
  // its context, and copies other NAME=VALUE arguments into `parameters`.
  static void __parseArguments(const runtime::Dynamic& attributes);
  // Dispatches the current application's onExit(code) and, unless a
  // listener cancels it, ends the process with the code.
  static void exit(int code);

  // The application's storage folder, with a trailing separator: the user's
  // data folder for the current application's "company" and "file"
  // metadata, or for "MyCompany" and "MyApplication" where they are missing.
  static std::string applicationStorageDirectory();
};

}  // namespace lime::system
