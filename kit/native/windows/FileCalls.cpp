/*
 * Creates a new file under a random name, writes a buffer to a handle in full, closes a handle and
 * deletes by path; each failure leaves the system's error text in `error`, and a path that is not
 * valid UTF-8 fails at once.
 */
#include "native/FileCalls.h"

#include <windows.h>

#include <random>

#include "platform/windows/Utf16.h"

namespace kit::native::file_calls {

using platform::windows::errorText;

Handle createUnique(const std::string& stem, std::string& path, std::string& error) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  // Up to 100 names are tried; only a name already taken leads to another try, and any other
  // failure ends the search.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = stem;
    // sizeof counts the terminating NUL, hence minus one: 62 letters, so each of the six takes an
    // index from 0 to 61.
    for (int i = 0; i < 6; ++i) candidate += kLetters[random() % (sizeof kLetters - 1)];
    // CREATE_NEW: never an existing file; the handle is not inherited.
    const auto wide = platform::windows::toUtf16(candidate);
    if (!wide) {
      error = "the path is not valid UTF-8";
      return kNoFile;
    }
    HANDLE h = CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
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
  // After 100 taken names, the error reads as if the name already existed.
  error = errorText(ERROR_FILE_EXISTS);
  return kNoFile;
}

bool writeAll(Handle file, const std::uint8_t* data, std::size_t n, std::string& error) {
  HANDLE h = reinterpret_cast<HANDLE>(file);
  while (n > 0) {
    // WriteFile takes a DWORD count, so a piece is at most 1 GiB: a 3 GiB buffer goes in three
    // calls, and a short write carries on from where it stopped.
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

void remove(const std::string& path) {
  // A failed deletion or a name that does not convert is ignored.
  if (const auto wide = platform::windows::toUtf16(path)) DeleteFileW(wide->c_str());
}

}  // namespace kit::native::file_calls
