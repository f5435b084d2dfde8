#include "native/MappedFile.h"
#include "native/TemporaryJournal.h"

#include <windows.h>

#include <mutex>
#include <random>

#include "platform/windows/Utf16.h"

namespace kit::native {

using platform::windows::errorText;
using platform::windows::toLongPath;

FileHandle createNamelessFile(const std::string& folder, bool& linkable, std::string& error) {
  // A file that goes when its handle closes cannot be given a name again.
  linkable = false;
  static std::mutex mutex;
  static std::mt19937_64 random{std::random_device{}()};
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string base = folder;
  if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = base + TemporaryJournal::DOWNLOAD_PREFIX;
    {
      std::lock_guard lock(mutex);
      for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
    }
    auto wide = toLongPath(name);
    if (!wide) {
      error = "the folder's name is not valid UTF-8";
      return NO_FILE;
    }
    // Windows cannot take a file's name while it is open; the file goes
    // instead when its last handle closes, however the process ends.
    HANDLE h = CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) return reinterpret_cast<FileHandle>(h);
    DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      error = errorText(code);
      return NO_FILE;
    }
  }
  error = errorText(ERROR_FILE_EXISTS);
  return NO_FILE;
}

bool emptyFile(FileHandle file, std::string& error) {
  HANDLE h = reinterpret_cast<HANDLE>(file);
  LARGE_INTEGER start{};
  if (SetFilePointerEx(h, start, nullptr, FILE_BEGIN) && SetEndOfFile(h)) return true;
  error = errorText(GetLastError());
  return false;
}

const void* mapReadOnly(FileHandle file, std::size_t size, std::string& error) {
  const auto wide = static_cast<unsigned long long>(size);
  HANDLE mapping = CreateFileMappingW(reinterpret_cast<HANDLE>(file), nullptr, PAGE_READONLY,
                                      static_cast<DWORD>(wide >> 32), static_cast<DWORD>(wide), nullptr);
  if (!mapping) {
    error = errorText(GetLastError());
    return nullptr;
  }
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size);
  if (!view) error = errorText(GetLastError());
  // The view keeps the mapping alive.
  CloseHandle(mapping);
  return view;
}

void unmap(const void* at, std::size_t) { UnmapViewOfFile(at); }

std::size_t pageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

void dropPages(const void* at, std::size_t length) {
  // Unlocking pages that are not locked takes them out of the process's
  // working set; they stay in the system's cache and come back on the next
  // read. It fails with ERROR_NOT_LOCKED, which is expected. (Wine does
  // nothing here: the pages are the host's cache, which the host reclaims.
  // DiscardVirtualMemory and OfferVirtualMemory are for private memory, not
  // a view of a file.)
  VirtualUnlock(const_cast<void*>(at), length);
}

}  // namespace kit::native
