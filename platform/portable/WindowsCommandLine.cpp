#include "platform/ChildProcess.h"

#include <cctype>

namespace platform {

std::string escapeWindowsArgument(const std::string& arg) {
  std::string out;
  out.reserve(arg.size() + 2);
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // The parser halves a backslash run before a quote and takes an odd
      // one as an escaped quote.
      out.append(2 * backslashes + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  // The closing quote follows, so a trailing run is doubled too.
  out.append(2 * backslashes, '\\');
  return out;
}

std::string windowsCommandLine(const std::string& program,
                               const std::vector<std::optional<std::string>>& args) {
  // The program name is parsed up to the next quote, without escapes.
  std::string line = "\"" + program + "\"";
  for (const auto& arg : args) {
    line += " \"";
    if (arg) line += escapeWindowsArgument(*arg);
    line += "\"";
  }
  return line;
}

std::string windowsInterpreterCommandLine(const std::optional<std::string>& comspec,
                                          const std::string& programName) {
  // /D: no AutoRun commands from the registry. /V:OFF: no delayed
  // expansion, whatever the registry says. /S: exactly the outer pair of
  // quotes is stripped, so the name stays quoted. ".\" runs the program in
  // the current folder and nothing that the search path holds.
  return "\"" + comspec.value_or("cmd.exe") + "\" /D /V:OFF /S /C \"\".\\" + programName + "\"\"";
}

bool isNetworkPath(const std::string& path) {
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() < 3 || !separator(path[0]) || !separator(path[1])) return false;
  // \\?\ and \\.\ name local paths and devices, but \\?\UNC\ a share.
  if (path[2] == '?' || path[2] == '.') {
    std::string rest = path.substr(3, 5);
    for (char& c : rest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return rest.size() == 5 && separator(rest[0]) && rest.substr(1, 3) == "UNC" && separator(rest[4]);
  }
  return true;
}

std::string windowsInterpreterCommandLineThroughVariable(const std::optional<std::string>& comspec,
                                                         const std::string& variable) {
  return "\"" + comspec.value_or("cmd.exe") + "\" /D /V:OFF /S /C \"\"%" + variable + "%\"\"";
}

}  // namespace platform
