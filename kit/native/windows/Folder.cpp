#include "native/Folder.h"

#include <windows.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <utility>

#include "platform/FileReplace.h"
#include "platform/windows/Utf16.h"

namespace kit::native {

namespace {

using platform::windows::errorText;
using platform::windows::toUtf16;
using platform::windows::toUtf8;

HANDLE handleOf(FileHandle h) { return reinterpret_cast<HANDLE>(h); }
FileHandle fileHandleOf(HANDLE h) { return reinterpret_cast<FileHandle>(h); }

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Folders on the way are held without delete sharing: nobody can rename or
// remove them (both need delete access) while they are held.
constexpr DWORD SHARE_NO_DELETE = FILE_SHARE_READ | FILE_SHARE_WRITE;

std::string lastErrorText() { return errorText(GetLastError()); }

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
  auto wide = toUtf16(path);
  if (!wide || path.empty()) return std::nullopt;
  HANDLE h = openAt(*wide, FILE_READ_ATTRIBUTES, SHARE_ALL, false);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  auto attributes = attributesOf(h);
  CloseHandle(h);
  return attributes;
}

// Whether the name itself is a link. Wine opens what a link of the host
// leads to whatever the flags, but the name's own attributes show the link.
bool ownAttributesShowALink(const std::wstring& path) {
  DWORD own = GetFileAttributesW(path.c_str());
  return own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool missing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

}  // namespace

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

bool closeFile(FileHandle file, std::string& error) {
  if (CloseHandle(handleOf(file))) return true;
  error = lastErrorText();
  return false;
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

std::error_code createFolders(const std::string& path) {
  std::error_code ec;
  auto wide = toUtf16(path);
  if (!wide) return std::make_error_code(std::errc::invalid_argument);
  std::filesystem::create_directories(std::filesystem::path(*wide), ec);
  return ec;
}

Folder::~Folder() { close(); }

void Folder::close() {
  while (!handles_.empty()) {
    CloseHandle(handleOf(handles_.back()));
    handles_.pop_back();
  }
}

bool Folder::open(const std::string& path, std::string& error) {
  close();
  auto wide = toUtf16(path);
  if (!wide) {
    error = "the path is not valid UTF-8";
    return false;
  }
  HANDLE h = openAt(*wide, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, SHARE_NO_DELETE, false);
  if (h == INVALID_HANDLE_VALUE) {
    error = lastErrorText();
    return false;
  }
  auto attributes = attributesOf(h);
  if (!attributes || !(*attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(h);
    error = errorText(ERROR_DIRECTORY);
    return false;
  }
  path_ = path;
  if (path_.back() != '/' && path_.back() != '\\') path_ += '/';
  handles_.push_back(fileHandleOf(h));
  return true;
}

bool Folder::enter(const std::string& name, bool create, std::string& error) {
  std::string path = path_ + name;
  auto wide = toUtf16(path);
  if (!wide) {
    error = "the name is not valid UTF-8";
    return false;
  }
  // The folder, not what a link there leads to: a symbolic link or a
  // junction shows as a reparse point and is refused.
  const DWORD access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;
  HANDLE h = openAt(*wide, access, SHARE_NO_DELETE, true);
  if (h == INVALID_HANDLE_VALUE && missing(GetLastError()) && create) {
    if (!CreateDirectoryW(wide->c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      error = lastErrorText();
      return false;
    }
    h = openAt(*wide, access, SHARE_NO_DELETE, true);
  }
  if (h == INVALID_HANDLE_VALUE) {
    error = lastErrorText();
    return false;
  }
  auto attributes = attributesOf(h);
  // On Windows the name's own attributes are the handle's: the folder held
  // cannot be swapped meanwhile.
  bool link = (attributes && (*attributes & FILE_ATTRIBUTE_REPARSE_POINT)) || ownAttributesShowALink(*wide);
  if (!attributes || link || !(*attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(h);
    error = link ? "a symbolic link" : errorText(ERROR_DIRECTORY);
    return false;
  }
  // The folders above stay held: the path names the same folders as long
  // as this one is open.
  handles_.push_back(fileHandleOf(h));
  path_ = path + "/";
  return true;
}

Folder::Kind Folder::kindOf(const std::string& name) const {
  auto wide = toUtf16(path_ + name);
  if (!wide) return Kind::missing;
  // The attributes of a link itself: GetFileAttributesW does not follow it.
  DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Kind::missing;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Kind::link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::folder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return Kind::other;
  return Kind::file;
}

std::vector<std::string> Folder::names() const {
  std::vector<std::string> out;
  auto pattern = toUtf16(path_ + "*");
  if (!pattern) return out;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern->c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return out;
  do {
    std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") out.push_back(toUtf8(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return out;
}

FileHandle Folder::createFile(const std::string& name, bool& taken, std::string& error) const {
  taken = false;
  auto wide = toUtf16(path_ + name);
  if (!wide) {
    error = "the name is not valid UTF-8";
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

FileHandle Folder::linkFile(FileHandle, const std::string&, bool& taken) const {
  // Nameless files are never linkable here (see createNamelessFile).
  taken = false;
  return NO_FILE;
}

bool Folder::removeFile(const std::string& name, std::string& error) const {
  auto wide = toUtf16(path_ + name);
  if (!wide) {
    error = "the name is not valid UTF-8";
    return false;
  }
  // The link itself is opened and removed, never what it leads to.
  HANDLE h = openAt(*wide, DELETE | FILE_READ_ATTRIBUTES, SHARE_ALL, true);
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

bool Folder::replace(const std::string& from, const std::string& to, std::string& error) const {
  if (kindOf(to) != Kind::link) return platform::replaceFile(path_ + from, path_ + to, error);
  // A link at the target's name is replaced by the file, the way a rename
  // does it, rather than handed to ReplaceFileW, which opens the target.
  auto source = toUtf16(path_ + from);
  auto target = toUtf16(path_ + to);
  if (!source || !target) {
    error = "the name is not valid UTF-8";
    return false;
  }
  if (MoveFileExW(source->c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  error = lastErrorText();
  return false;
}

}  // namespace kit::native
