#include "TestLinks.h"

#include <windows.h>

#include <functional>
#include <string>

namespace testing_support {

namespace {

using UnixName = char*(CDECL*)(LPCWSTR);

// Wine's own call for the host's name of a path; null when not under Wine.
UnixName wineUnixName() {
  return reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
}

DWORD ownAttributes(const std::filesystem::path& at) { return GetFileAttributesW(at.c_str()); }

// Under Wine no Windows call makes a link (CreateSymbolicLinkW reports
// success and makes nothing, FSCTL_SET_REPARSE_POINT is not supported) or
// removes one (DeleteFileW removes what it leads to), but a host's link to
// a folder shows as a reparse point, and Wine runs the host's programs.
bool runOnHost(const std::wstring& program, const std::vector<std::filesystem::path>& paths,
               const std::function<bool()>& done) {
  UnixName unixName = wineUnixName();
  if (!unixName) return false;
  std::wstring command = program;
  for (auto& p : paths) {
    char* name = unixName(std::filesystem::absolute(p).c_str());
    if (!name) return false;
    wchar_t wide[MAX_PATH * 4];
    int n = MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, MAX_PATH * 4);
    HeapFree(GetProcessHeap(), 0, name);
    if (n <= 0) return false;
    command += L" \"" + std::wstring(wide) + L"\"";
  }
  std::wstring image = L"Z:" + program.substr(0, program.find(L' '));
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(image.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process))
    return false;
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  // The handle of a host program ends at once, before the program does:
  // the work is done when it shows.
  for (int waited = 0; waited < 10000; waited += 10) {
    if (done()) return true;
    Sleep(10);
  }
  return false;
}

}  // namespace

bool isLink(const std::filesystem::path& at) {
  // The attributes of the link itself, not of what it leads to.
  DWORD attributes = ownAttributes(at);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool makeLink(const std::filesystem::path& target, const std::filesystem::path& at) {
  DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (std::filesystem::is_directory(target)) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
  if (CreateSymbolicLinkW(at.c_str(), std::filesystem::absolute(target).c_str(), flags) && isLink(at)) return true;
  // Wine shows a host's link to a file as the file itself.
  if (!(flags & SYMBOLIC_LINK_FLAG_DIRECTORY)) return false;
  return runOnHost(L"/bin/ln -s", {target, at}, [&] { return isLink(at); });
}

bool linksAreTheHosts() { return wineUnixName() != nullptr; }

bool removeLink(const std::filesystem::path& at) {
  if (!isLink(at)) return false;
  if (wineUnixName()) return runOnHost(L"/bin/rm -f", {at}, [&] { return ownAttributes(at) == INVALID_FILE_ATTRIBUTES; });
  // A link to a folder is removed as a folder, the link itself.
  if (ownAttributes(at) & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(at.c_str());
  return DeleteFileW(at.c_str());
}

}  // namespace testing_support
