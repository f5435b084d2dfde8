#pragma once
// The operating-system calls of the file writer: a new file beside the
// target, writing to it and closing it (platform/FileReplace.h puts it in
// the target's place). kit/native/posix and kit/native/windows implement
// them; paths are UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kit::native::file_calls {

// A file descriptor on POSIX, a HANDLE on Windows.
using Handle = std::intptr_t;
constexpr Handle kNoFile = -1;

// Creates and opens for writing a new file named `stem` followed by a unique
// suffix, not inherited by child processes, readable by everyone once in
// place. Returns kNoFile with `error` set when it cannot be made.
Handle createUnique(const std::string& stem, std::string& path, std::string& error);

bool writeAll(Handle file, const std::uint8_t* data, std::size_t n, std::string& error);
bool close(Handle file, std::string& error);
void remove(const std::string& path);

}  // namespace kit::native::file_calls
