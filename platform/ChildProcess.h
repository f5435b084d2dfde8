#pragma once
// Starting a verified program as a child that outlives the launcher.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

struct ProcessStartError : std::runtime_error {
  ProcessStartError() : std::runtime_error("Could not start process") {}
};

// The game: program with its argument list (a null or empty value is an
// empty argument), no shell. The child inherits the current folder and the
// environment and is not waited for. Throws ProcessStartError.
void startProgram(const std::string& program, const std::vector<std::optional<std::string>>& args);

// The patcher: on Windows through the command interpreter; on POSIX through
// /bin/sh with the path as a positional argument. Throws ProcessStartError.
void startThroughInterpreter(const std::string& path);

// Command lines for CreateProcessW, pure so that every OS builds and tests them.
// The rules are those the Microsoft C runtime's argument parser reverses.
std::string escapeWindowsArgument(const std::string& arg);
std::string windowsCommandLine(const std::string& program,
                               const std::vector<std::optional<std::string>>& args);
// The patcher's start through the interpreter (`comspec` null: "cmd.exe"),
// which is started in the patcher's folder and given only the program's
// bare file name: no text of the folder reaches the line, where the
// interpreter would expand %NAME% and !NAME! in it.
std::string windowsInterpreterCommandLine(const std::optional<std::string>& comspec,
                                          const std::string& programName);
// cmd takes no folder on a network share (\\server\share) as its current
// folder. The patcher's path then reaches it through the environment
// variable `variable`, which cmd expands once, inside quotes, and parses no
// further.
bool isNetworkPath(const std::string& path);
std::string windowsInterpreterCommandLineThroughVariable(const std::optional<std::string>& comspec,
                                                         const std::string& variable);

}  // namespace platform
