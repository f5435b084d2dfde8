#include "platform/ChildProcess.h"

#include <windows.h>

namespace platform {

namespace {

std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) throw ProcessStartError();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      wide.data(), n);
  return wide;
}

std::string narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                      nullptr, nullptr);
  return utf8;
}

std::optional<std::string> environmentVariable(const wchar_t* name) {
  const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  const DWORD written = GetEnvironmentVariableW(name, value.data(), n);
  if (written == 0 || written >= n) return std::nullopt;
  value.resize(written);
  return narrow(value);
}

struct Handle {
  HANDLE h = nullptr;
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }
  void close() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
};

// One inheritable pipe: the child's end stays inheritable; the launcher's end
// is swapped for a non-inheritable duplicate. The launcher keeps that end
// open and never uses it, as the child may expect its streams to be there.
void makePipe(Handle& childEnd, bool childReads) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inheritable, 0)) throw ProcessStartError();
  HANDLE launcherEnd = childReads ? write : read;
  childEnd.h = childReads ? read : write;
  HANDLE kept = nullptr;
  const BOOL duplicated = DuplicateHandle(GetCurrentProcess(), launcherEnd, GetCurrentProcess(), &kept,
                                          0, FALSE, DUPLICATE_SAME_ACCESS);
  CloseHandle(launcherEnd);
  if (!duplicated) throw ProcessStartError();
}

void createProcess(const std::string& commandLine) {
  Handle childIn, childOut, childErr;
  makePipe(childIn, true);
  makePipe(childOut, false);
  makePipe(childErr, false);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  startup.hStdInput = childIn.h;
  startup.hStdOutput = childOut.h;
  startup.hStdError = childErr.h;
  PROCESS_INFORMATION info{};
  std::wstring line = widen(commandLine);  // CreateProcessW may write into it
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &info))
    throw ProcessStartError();
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

}  // namespace

void startProgram(const std::string& program, const std::vector<std::optional<std::string>>& args) {
  createProcess(windowsCommandLine(program, args));
}

void startThroughInterpreter(const std::string& path) {
  createProcess(windowsInterpreterCommandLine(environmentVariable(L"COMSPEC"), path));
}

}  // namespace platform
