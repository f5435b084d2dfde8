#pragma once
// The process's own command line. posix/ and windows/ each implement it.

#include <string>
#include <vector>

namespace platform {

// The arguments after the program's own path, in order, as UTF-8. main's
// argc and argv are what POSIX gives; Windows hands main the arguments in
// the ANSI code page, which loses what it cannot spell, so there they are
// read from the wide command line instead.
std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace platform
