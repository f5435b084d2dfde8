/*
 * Gets the program's arguments as UTF-8 from the process's own wide command line rather than from
 * argc and argv.
 */
#include "platform/CommandLine.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/windows/Utf16.h"

namespace platform {

std::vector<std::string> commandLineArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (!wide) return args;
  // Starts at 1 because entry 0 is the program itself.
  for (int i = 1; i < count; ++i) args.push_back(windows::toUtf8(wide[i]));
  LocalFree(wide);
  return args;
}

}  // namespace platform
