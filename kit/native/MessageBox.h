#pragma once

#include <string>

namespace kit::native {

// A native message box owned by `sdlWindow` (may be null) that returns when
// closed, or when the run is asked to end (EndRequest). Where no display can
// be opened, or no box be shown there, one line "TITLE: MESSAGE" goes to
// standard error instead and the call returns at once.
void showMessageBox(void* sdlWindow, const std::string& title, const std::string& message);

}  // namespace kit::native
