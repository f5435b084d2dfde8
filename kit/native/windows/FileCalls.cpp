#include "native/FileCalls.h"

#include <windows.h>

#include <random>

#include "native/windows/Utf16.h"

namespace kit::native::file_calls {

using windows::errorText;
using windows::widen;

Handle createUnique(const std::string& stem, std::string& path, std::string& error) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = stem;
    for (int i = 0; i < 6; ++i) candidate += kLetters[random() % (sizeof kLetters - 1)];
    // CREATE_NEW: never an existing file; the handle is not inherited.
    HANDLE h = CreateFileW(widen(candidate).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      path = candidate;
      return reinterpret_cast<Handle>(h);
    }
    DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      error = errorText(code);
      return kNoFile;
    }
  }
  error = errorText(ERROR_FILE_EXISTS);
  return kNoFile;
}

bool writeAll(Handle file, const std::uint8_t* data, std::size_t n, std::string& error) {
  HANDLE h = reinterpret_cast<HANDLE>(file);
  while (n > 0) {
    DWORD piece = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    DWORD written = 0;
    if (!WriteFile(h, data, piece, &written, nullptr)) {
      error = errorText(GetLastError());
      return false;
    }
    data += written;
    n -= written;
  }
  return true;
}

bool close(Handle file, std::string& error) {
  if (CloseHandle(reinterpret_cast<HANDLE>(file))) return true;
  error = errorText(GetLastError());
  return false;
}

bool replace(const std::string& from, const std::string& to, std::string& error) {
  const std::wstring source = widen(from), target = widen(to);
  // Over an existing file ReplaceFileW keeps what the system holds about the
  // target (its security and attributes); a new target is a plain move.
  if (ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return true;
  if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  error = errorText(GetLastError());
  return false;
}

void remove(const std::string& path) { DeleteFileW(widen(path).c_str()); }

}  // namespace kit::native::file_calls
