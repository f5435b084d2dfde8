#pragma once
// The system's font files by the name a text format gives: "_sans",
// "_serif", "_typewriter" or a family name. Each platform has its own
// lookup (fontconfig on Linux, the Fonts folder on Windows).

#include <optional>
#include <string>

namespace kit::native {

struct SystemFontFile {
  std::string path;  // UTF-8
  int index = 0;     // face in a collection file
};

// The file of the best match, or none when the system has no such font.
std::optional<SystemFontFile> findSystemFont(const std::string& name);

}  // namespace kit::native
