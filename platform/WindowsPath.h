#pragma once
// The full form of a Windows path that the file calls take as it stands:
// "\\?\C:\..." or "\\?\UNC\server\share\...". Win32 neither limits such a
// path to MAX_PATH characters nor rewrites its names (a trailing dot or
// space dropped, a device name taken for the device). A pure function, so
// that it is tested on every platform; platform/windows/Utf16.h applies it.

#include <string>
#include <string_view>

namespace platform {

// `path` (UTF-8, either separator) made absolute against `currentFolder`
// (an absolute path, as GetCurrentDirectoryW gives it) and written with
// '\' only, repeated separators collapsed and "." and ".." resolved (never
// above the drive or the share), then prefixed. A path already in that form
// ("\\?\", or a device's "\\.\") stays as it is; an empty path stays empty.
std::string windowsLongPath(std::string_view path, std::string_view currentFolder);

// Whether Win32 would not keep the path segment `name` as it stands: it drops
// a trailing dot or space, and takes a reserved device name (CON, PRN, AUX,
// NUL, COM0-9, LPT0-9 with the superscript digits, CONIN$, CONOUT$, in any
// case, before any extension, spaces before the dot ignored) for the device.
bool windowsRewritesName(std::string_view name);

}  // namespace platform
