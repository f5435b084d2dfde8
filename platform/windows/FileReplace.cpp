#include "platform/FileReplace.h"

#include <windows.h>

#include "platform/windows/Utf16.h"

namespace platform {

using windows::errorText;
using windows::toLongPath;

bool replaceFile(const std::string& temporary, const std::string& target, std::string& error) {
  const auto from = toLongPath(temporary);
  const auto to = toLongPath(target);
  if (!from || !to) {
    error = "the path is not valid UTF-8";
    return false;
  }
  // Windows refuses to put a file in a folder's place; Wine replaces the
  // folder, contents and all.
  const DWORD attributes = GetFileAttributesW(to->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = errorText(ERROR_ACCESS_DENIED);
    return false;
  }
  // ReplaceFileW keeps the target's attributes and security, and readers
  // that opened the old file with delete sharing keep reading it.
  if (ReplaceFileW(to->c_str(), from->c_str(), nullptr,
                   REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr))
    return true;
  DWORD code = GetLastError();
  // No target yet, or (without a backup name) the target already removed
  // while the temporary could not take its name: a move finishes the job.
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
    if (MoveFileExW(from->c_str(), to->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    code = GetLastError();
  }
  error = errorText(code);
  return false;
}

}  // namespace platform
