/*
 * Supplies the Windows side of record-args. Every text the system gives in UTF-16 goes through
 * utf8 before it is stored. The environment is read from the process's environment block, each
 * standard handle is reported by its file type, and a finished file replaces the old one with
 * MoveFileExW. wmain turns its wide arguments into UTF-8 and passes them to record.
 */
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "Recorder.h"

namespace recorder {

namespace {

std::string utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  // The first call, with no buffer, returns the number of bytes needed; the second call fills
  // exactly that many. Empty input returns early, because a length of zero would make the sizing
  // call fail.
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

}  // namespace

std::string pathText(const fs::path& path) { return utf8(path.wstring()); }

std::map<std::string, std::string> environment() {
  std::map<std::string, std::string> all;
  wchar_t* block = GetEnvironmentStringsW();
  // The block is a series of null-terminated strings ending with an empty one; each step moves
  // past one string and its terminator.
  for (const wchar_t* e = block; e && *e; e += wcslen(e) + 1) {
    const std::wstring entry(e);
    const size_t eq = entry.find(L'=', 1);  // "=C:=C:\..." entries start with one
    if (eq != std::wstring::npos) all[utf8(entry.substr(0, eq))] = utf8(entry.substr(eq + 1));
  }
  FreeEnvironmentStringsW(block);
  return all;
}

std::string variable(const char* name) {
  // The names asked for are ASCII.
  const std::wstring wide(name, name + std::strlen(name));
  const wchar_t* value = _wgetenv(wide.c_str());
  return value ? utf8(value) : std::string();
}

nlohmann::json standardStreams() {
  nlohmann::json streams = nlohmann::json::array();
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE h = GetStdHandle(which);
    // A null handle means no stream is attached; INVALID_HANDLE_VALUE means the lookup failed.
    if (!h || h == INVALID_HANDLE_VALUE) {
      streams.push_back("closed");
      continue;
    }
    switch (GetFileType(h)) {
      case FILE_TYPE_PIPE: streams.push_back("pipe"); break;
      case FILE_TYPE_CHAR: streams.push_back("char"); break;
      case FILE_TYPE_DISK: streams.push_back("disk"); break;
      default: streams.push_back("unknown");
    }
  }
  return streams;
}

fs::path ownPath() {
  std::wstring buffer(32768, L'\0');
  // The returned count of characters trims the buffer; on failure it is 0, which gives an empty
  // path.
  buffer.resize(GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size())));
  return fs::path(buffer);
}

long long processId() { return GetCurrentProcessId(); }

void replace(const fs::path& from, const fs::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING, an existing record would block the move.
  MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void addSystemFields(nlohmann::json& record) {
  record["commandLine"] = utf8(GetCommandLineW());
  record["consoleWindow"] = GetConsoleWindow() != nullptr;
}

}  // namespace recorder

// wmain: the arguments as the C runtime parses the wide command line.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(recorder::utf8(argv[i]));
  return recorder::record(args);
}
