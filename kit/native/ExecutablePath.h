#pragma once

#include <string>

namespace kit::native {

// The folder that holds the running executable, ending in '/'.
std::string executableDirectory();

}  // namespace kit::native
