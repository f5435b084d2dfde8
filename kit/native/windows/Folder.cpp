#include "native/Folder.h"

#include <windows.h>

#include <limits>
#include <optional>
#include <utility>

#include "platform/FileReplace.h"
#include "platform/windows/Utf16.h"

namespace kit::native {

namespace {

using platform::windows::errorText;
using platform::windows::toLongPath;
using platform::windows::toUtf8;

HANDLE handleOf(FileHandle h) { return reinterpret_cast<HANDLE>(h); }
FileHandle fileHandleOf(HANDLE h) { return reinterpret_cast<FileHandle>(h); }

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string lastErrorText() { return errorText(GetLastError()); }

const char* const NOT_UTF8 = "the name is not valid UTF-8";

// Opens what is at the path itself, a link not followed when `ownLink`.
HANDLE openAt(const std::wstring& path, DWORD access, DWORD share, bool ownLink) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (ownLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr);
}

std::optional<DWORD> attributesOf(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  return info.dwFileAttributes;
}

// Attributes of what the path leads to, links followed.
std::optional<DWORD> followedAttributes(const std::string& path) {
  auto wide = toLongPath(path);
  if (!wide || path.empty()) return std::nullopt;
  HANDLE h = openAt(*wide, FILE_READ_ATTRIBUTES, SHARE_ALL, false);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  auto attributes = attributesOf(h);
  CloseHandle(h);
  return attributes;
}

// The attributes of a name itself: GetFileAttributesW does not follow a link.
DWORD ownAttributes(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

bool missing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// Removes a file or a link itself (a link to a folder included) through a
// handle of its own; a folder that is not a link stays.
bool removeOne(const std::wstring& path, std::string& error) {
  HANDLE h = openAt(path, DELETE | FILE_READ_ATTRIBUTES, SHARE_ALL, true);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (missing(code)) return true;
    error = errorText(code);
    return false;
  }
  auto attributes = attributesOf(h);
  bool ok = false;
  if (!attributes) {
    error = lastErrorText();
  } else if ((*attributes & FILE_ATTRIBUTE_DIRECTORY) && !(*attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    error = errorText(ERROR_ACCESS_DENIED);  // a folder stays
  } else {
    FILE_DISPOSITION_INFO disposition{TRUE};
    ok = SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
    if (!ok) error = lastErrorText();
  }
  CloseHandle(h);
  return ok;
}

// The names in a folder given by its long path with a trailing separator.
std::vector<std::wstring> wideNamesIn(const std::wstring& folder) {
  std::vector<std::wstring> out;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return out;
  do {
    std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") out.emplace_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return out;
}

// "C:/x/y" from what GetFinalPathNameByHandleW gives ("\\?\C:\x\y",
// "\\?\UNC\server\share\x").
std::string plainPath(std::wstring path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
    path = L"\\\\" + path.substr(8);
  else if (path.rfind(L"\\\\?\\", 0) == 0)
    path = path.substr(4);
  std::string out = toUtf8(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

}  // namespace

// The folder is worked in by its path: the calls take full paths whatever
// their length, and nothing held open stands in the way of its removal.
struct Folder::Handle {};

bool writeAll(FileHandle file, const std::uint8_t* data, std::size_t n, std::string& error) {
  while (n > 0) {
    DWORD piece = static_cast<DWORD>(std::min<std::size_t>(n, std::numeric_limits<DWORD>::max() / 2));
    DWORD written = 0;
    if (!WriteFile(handleOf(file), data, piece, &written, nullptr)) {
      error = lastErrorText();
      return false;
    }
    data += written;
    n -= written;
  }
  return true;
}

long long readSome(FileHandle file, std::uint8_t* data, std::size_t n, std::string& error) {
  DWORD piece = static_cast<DWORD>(std::min<std::size_t>(n, std::numeric_limits<DWORD>::max() / 2));
  DWORD read = 0;
  if (!ReadFile(handleOf(file), data, piece, &read, nullptr)) {
    error = lastErrorText();
    return -1;
  }
  return read;
}

bool closeFile(FileHandle file, std::string& error) {
  if (CloseHandle(handleOf(file))) return true;
  error = lastErrorText();
  return false;
}

// The process's handles are not kept in a table it has to grow.
void reserveOpenFiles(std::size_t) {}

FileHandle openForReading(const std::string& path, std::uint64_t& size, std::string& error) {
  auto wide = toLongPath(path);
  if (!wide || path.empty()) {
    error = NOT_UTF8;
    return NO_FILE;
  }
  // Without backup semantics a folder does not open; a pipe or a device is
  // refused by its type.
  HANDLE h = CreateFileW(wide->c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = lastErrorText();
    return NO_FILE;
  }
  LARGE_INTEGER length{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &length)) {
    error = "not a regular file";
    CloseHandle(h);
    return NO_FILE;
  }
  size = static_cast<std::uint64_t>(length.QuadPart);
  return fileHandleOf(h);
}

FileHandle openHeldFile(const std::string& path, bool& heldElsewhere, std::string& error) {
  heldElsewhere = false;
  auto wide = toLongPath(path);
  if (!wide || path.empty()) {
    error = NOT_UTF8;
    return NO_FILE;
  }
  // Shared for reading only: while the handle is open, nobody else opens
  // the file to write it; the system closes it however the process ends.
  HANDLE h = CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    heldElsewhere = code == ERROR_SHARING_VIOLATION;
    error = errorText(code);
    return NO_FILE;
  }
  auto attributes = attributesOf(h);
  if (!attributes || (*attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    CloseHandle(h);
    error = "not a regular file";
    return NO_FILE;
  }
  return fileHandleOf(h);
}

bool pathExists(const std::string& path) { return followedAttributes(path).has_value(); }

const char* const PATH_SEPARATORS = "/\\";

std::string systemPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

bool pathIsFolder(const std::string& path) {
  auto attributes = followedAttributes(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool pathIsRegularFile(const std::string& path) {
  auto attributes = followedAttributes(path);
  return attributes && !(*attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

std::error_code createFolders(const std::string& path) {
  auto wide = toLongPath(path);
  if (!wide || path.empty()) return std::make_error_code(std::errc::invalid_argument);
  // From the deepest folder that exists down, one CreateDirectoryW each.
  std::wstring& full = *wide;
  while (!full.empty() && full.back() == L'\\') full.pop_back();
  std::vector<std::wstring> missingFolders;
  for (std::wstring at = full;;) {
    DWORD attributes = GetFileAttributesW(at.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::make_error_code(std::errc::not_a_directory);
      break;
    }
    missingFolders.push_back(at);
    auto slash = at.rfind(L'\\');
    // Up to the drive or the share: "\\?\C:" and "\\?\UNC\server\share".
    if (slash == std::wstring::npos || slash <= 6) break;
    at.resize(slash);
  }
  for (auto it = missingFolders.rbegin(); it != missingFolders.rend(); ++it)
    if (!CreateDirectoryW(it->c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      return std::error_code(static_cast<int>(GetLastError()), std::system_category());
  return {};
}

bool Folder::open(const std::string& path, std::string& error) {
  auto attributes = followedAttributes(path);
  if (!attributes) {
    error = toLongPath(path) ? lastErrorText() : NOT_UTF8;
    return false;
  }
  if (!(*attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = errorText(ERROR_DIRECTORY);
    return false;
  }
  static const auto handle = std::make_shared<Handle>();
  handle_ = handle;
  path_ = path;
  if (path_.empty() || (path_.back() != '/' && path_.back() != '\\')) path_ += '/';
  return true;
}

bool Folder::enter(const std::string& name, bool create, std::string& error, bool* inTheWay) {
  if (inTheWay) *inTheWay = false;
  std::string path = path_ + name;
  auto wide = toLongPath(path);
  if (!wide) {
    error = NOT_UTF8;
    return false;
  }
  // A folder, or a link or a junction that leads to one.
  auto attributes = followedAttributes(path);
  if (!attributes && create && missing(GetLastError())) {
    if (!CreateDirectoryW(wide->c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      error = lastErrorText();
      return false;
    }
    attributes = followedAttributes(path);
  }
  if (!attributes) {
    error = lastErrorText();
    return false;
  }
  if (!(*attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (inTheWay) *inTheWay = true;
    error = errorText(ERROR_DIRECTORY);
    return false;
  }
  path_ = path + "/";
  return true;
}

Folder::Kind Folder::kindOf(const std::string& name) const {
  auto wide = toLongPath(path_ + name);
  if (!wide) return Kind::missing;
  DWORD attributes = ownAttributes(*wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) return Kind::missing;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Kind::link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::folder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return Kind::other;
  return Kind::file;
}

std::vector<std::string> Folder::names() const {
  std::vector<std::string> out;
  auto folder = toLongPath(path_);
  if (!folder) return out;
  for (auto& name : wideNamesIn(*folder)) out.push_back(toUtf8(name));
  return out;
}

FileHandle Folder::createFile(const std::string& name, bool& taken, std::string& error) const {
  taken = false;
  auto wide = toLongPath(path_ + name);
  if (!wide) {
    error = NOT_UTF8;
    return NO_FILE;
  }
  // CREATE_NEW makes the name or fails, whatever is there, a link included.
  // The handle is not inherited: no security attributes.
  HANDLE h = CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    taken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    error = errorText(code);
    return NO_FILE;
  }
  return fileHandleOf(h);
}

FileHandle Folder::createUnnamedFile(std::string& error) const {
  // A file that goes when its handle closes cannot be given a name here.
  error = "no unnamed files here";
  return NO_FILE;
}

bool Folder::giveName(FileHandle, const std::string&, bool& taken, std::string& error) const {
  taken = false;
  error = "no unnamed files here";
  return false;
}

FileHandle Folder::linkFile(FileHandle, const std::string&, bool& taken) const {
  // Nameless files are never linkable here (see createNamelessFile).
  taken = false;
  return NO_FILE;
}

bool Folder::removeFile(const std::string& name, std::string& error) const {
  auto wide = toLongPath(path_ + name);
  if (!wide) {
    error = NOT_UTF8;
    return false;
  }
  return removeOne(*wide, error);
}

bool Folder::removeTree(const std::string& name, std::string& error) const {
  auto top = toLongPath(path_ + name);
  if (!top) {
    error = NOT_UTF8;
    return false;
  }
  DWORD attributes = ownAttributes(*top);
  if (attributes == INVALID_FILE_ATTRIBUTES) return missing(GetLastError());
  // Not a folder itself (a file, a link, a junction): it goes as it is.
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return removeOne(*top, error);
  // Depth first without recursion: a folder is removed once it is empty.
  std::vector<std::pair<std::wstring, bool>> work{{*top, false}};  // path, listed
  while (!work.empty()) {
    auto& [folder, listed] = work.back();
    if (listed) {
      if (!RemoveDirectoryW(folder.c_str()) && !missing(GetLastError())) {
        error = lastErrorText();
        return false;
      }
      work.pop_back();
      continue;
    }
    listed = true;
    std::wstring base = folder + L"\\";
    std::vector<std::wstring> folders;
    for (auto& entry : wideNamesIn(base)) {
      std::wstring path = base + entry;
      DWORD own = ownAttributes(path);
      if ((own & FILE_ATTRIBUTE_DIRECTORY) && !(own & FILE_ATTRIBUTE_REPARSE_POINT))
        folders.push_back(path);
      else if (!removeOne(path, error))
        return false;
    }
    for (auto& path : folders) work.emplace_back(std::move(path), false);
  }
  return true;
}

bool Folder::replace(const std::string& from, const std::string& to, std::string& error) const {
  auto target = toLongPath(path_ + to);
  if (!target) {
    error = NOT_UTF8;
    return false;
  }
  DWORD own = ownAttributes(*target);
  if (own == INVALID_FILE_ATTRIBUTES || !(own & FILE_ATTRIBUTE_REPARSE_POINT))
    return platform::replaceFile(path_ + from, path_ + to, error);
  // A link at the target's name is replaced by the file, the way a rename
  // does it, rather than handed to ReplaceFileW, which opens the target; a
  // link to a folder goes first, being a folder to a rename.
  auto source = toLongPath(path_ + from);
  if (!source) {
    error = NOT_UTF8;
    return false;
  }
  if ((own & FILE_ATTRIBUTE_DIRECTORY) && !removeOne(*target, error)) return false;
  if (MoveFileExW(source->c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  error = lastErrorText();
  return false;
}

std::string Folder::linkTarget(const std::string& name) const {
  auto wide = toLongPath(path_ + name);
  if (!wide) return std::string();
  HANDLE h = openAt(*wide, FILE_READ_ATTRIBUTES, SHARE_ALL, false);
  if (h == INVALID_HANDLE_VALUE) return std::string();
  std::string target;
  auto attributes = attributesOf(h);
  if (attributes && !(*attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
    DWORD n = GetFinalPathNameByHandleW(h, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    std::wstring path(n, L'\0');
    n = n ? GetFinalPathNameByHandleW(h, path.data(), n, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS) : 0;
    if (n > 0 && n < path.size()) {
      path.resize(n);
      target = plainPath(path);
    }
  }
  CloseHandle(h);
  return target;
}

}  // namespace kit::native
