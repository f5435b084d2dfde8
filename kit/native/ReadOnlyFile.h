#pragma once
// Opening a file to read it. kit/native/posix and kit/native/windows
// implement it.

#include <cstdio>
#include <string>

namespace kit::native {

// Opens the regular file at `path` (links followed) for reading from its
// start, and gives its size. Never waits: a FIFO, a device or a folder in
// its place is refused at once, without its open ever blocking. Null with
// the reason in `error`.
std::FILE* openReadOnly(const std::string& path, std::size_t& size, std::string& error);

}  // namespace kit::native
