#pragma once
// Text at the Windows boundary: the launcher keeps UTF-8, every wide Windows
// call takes UTF-16. Used by the Windows backends of platform/ and kit/.

#include <optional>
#include <string>
#include <string_view>

namespace platform::windows {

// Null for text that is not valid UTF-8, which no Windows name could hold.
std::optional<std::wstring> toUtf16(std::string_view utf8);

// A path (UTF-8, either separator) as the file calls take it whatever its
// length and names: its full "\\?\" form (platform/WindowsPath.h), made
// absolute against the process's current folder. Null as for toUtf16.
std::optional<std::wstring> toLongPath(std::string_view utf8);

// A lone surrogate, which Windows names may hold, becomes U+FFFD.
std::string toUtf8(std::wstring_view utf16);

// The system's text for an error code (GetLastError), with the code itself:
// "Access is denied. (5)".
std::string errorText(unsigned long code);

}  // namespace platform::windows
