#pragma once
// The system calls of TemporaryFile: a nameless file written through a
// handle, then mapped read-only. kit/native/posix and kit/native/windows
// implement it.

#include <cstddef>
#include <string>

#include "native/Folder.h"

namespace kit::native {

// A new empty file in `folder` that loses its name at once, or is gone when
// its handle closes; NO_FILE with the system's reason in `error`. `linkable`
// tells whether Folder::linkFile can give it a name later.
FileHandle createNamelessFile(const std::string& folder, bool& linkable, std::string& error);
// Empties the file and writes from its start again.
bool emptyFile(FileHandle file, std::string& error);
// The file's first `size` bytes, mapped read-only; null with the reason.
const void* mapReadOnly(FileHandle file, std::size_t size, std::string& error);
void unmap(const void* at, std::size_t size);
// The unit that pages of a mapping are let go in.
std::size_t pageSize();
// Lets go of whole pages of a read-only mapping; they come back on the next read.
void dropPages(const void* at, std::size_t length);

}  // namespace kit::native
