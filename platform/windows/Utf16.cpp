/*
 * Converts text between UTF-8 and UTF-16 with the Windows conversion calls. Each conversion runs
 * twice: once for the size, once to fill the buffer. toLongPath builds on both directions, and
 * errorText uses toUtf8 for system messages.
 */
#include "platform/windows/Utf16.h"

#include <windows.h>

#include <climits>

#include "platform/WindowsPath.h"

namespace platform::windows {

std::optional<std::wstring> toUtf16(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  // The conversion calls take an int length, so longer text is refused.
  if (utf8.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  const int length = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  // With MB_ERR_INVALID_CHARS any invalid byte makes the size call fail, which turns invalid UTF-8
  // into nothing.
  if (n <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), n) != n)
    return std::nullopt;
  // Windows takes names up to the first NUL; a name with one inside would
  // silently mean another file.
  if (wide.find(L'\0') != std::wstring::npos) return std::nullopt;
  return wide;
}

std::optional<std::wstring> toLongPath(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  std::string current;
  // Only a relative path needs the current folder.
  bool absolute = (utf8.size() >= 3 && utf8[1] == ':' && (utf8[2] == '\\' || utf8[2] == '/')) ||
                  (utf8.size() >= 2 && (utf8[0] == '\\' || utf8[0] == '/') && (utf8[1] == '\\' || utf8[1] == '/'));
  if (!absolute) {
    // The first call returns the size including the terminator; the second returns the length
    // without it, which the resize trims to.
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring wide(n, L'\0');
    n = GetCurrentDirectoryW(n, wide.data());
    wide.resize(n);
    current = toUtf8(wide);
  }
  return toUtf16(platform::windowsLongPath(utf8, current));
}

std::string toUtf8(std::wstring_view utf16) {
  if (utf16.empty() || utf16.size() > static_cast<size_t>(INT_MAX)) return {};
  const int length = static_cast<int>(utf16.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::string errorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // When no message exists, n is 0 and buffer stays null, so the text is empty.
  std::wstring text(buffer ? buffer : L"", n);
  if (buffer) LocalFree(buffer);
  // System messages end in a line break, trimmed so the code can follow on the same line.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  std::string result = toUtf8(text);
  // A code with no message still yields "Error (code)".
  if (result.empty()) result = "Error";
  return result + " (" + std::to_string(code) + ")";
}

}  // namespace platform::windows
