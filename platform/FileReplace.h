#pragma once
// Putting a finished temporary file in the place of the file it replaces.

#include <string>

namespace platform {

// Replaces `target` with `temporary` (UTF-8 paths on one volume) in one step,
// so that a reader finds the old file or the new one, never a mix; `target`
// need not exist. On failure returns false with the system's reason in
// `error`; `temporary` is then still there for the caller to remove.
bool replaceFile(const std::string& temporary, const std::string& target, std::string& error);

}  // namespace platform
