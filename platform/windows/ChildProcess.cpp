/*
 * Starts detached Windows child processes whose three standard streams are new pipes. The child is
 * either a program with its arguments or a script run by the interpreter that COMSPEC names.
 * createProcess makes one pipe per stream and launches the child without a console window. It then
 * passes the launcher's pipe ends to keepUntilExit, which holds them in a static list for the rest
 * of the run. Any failure throws ProcessStartError.
 */
#include "platform/ChildProcess.h"

#include <windows.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows/Utf16.h"

namespace platform {

namespace {

using windows::toUtf16;
using windows::toUtf8;

// The first call returns the size including the terminator, and the second returns the length
// without it: for a 27-character value, n is 28 and written is 27. Zero (unset or empty), or a
// value that grew between the calls, gives nothing.
std::optional<std::string> environmentVariable(const wchar_t* name) {
  const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  const DWORD written = GetEnvironmentVariableW(name, value.data(), n);
  if (written == 0 || written >= n) return std::nullopt;
  value.resize(written);
  return toUtf8(value);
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
  HANDLE release() { return std::exchange(h, nullptr); }
};

// The launcher's ends of a started child's pipes stay open until the
// launcher exits: a child writing to its output then neither fails nor
// learns that nobody reads.
void keepUntilExit(Handle (&ends)[3]) {
  static std::mutex mutex;
  static std::vector<HANDLE> kept;
  std::lock_guard lock(mutex);
  for (Handle& end : ends) kept.push_back(end.release());
}

// One pipe: the child's end inheritable, the launcher's end a duplicate that
// no child inherits.
void makePipe(Handle& childEnd, Handle& launcherEnd, bool childReads) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inheritable, 0)) throw ProcessStartError();
  // The inheritable launcher end closes when this returns. Only its non-inheritable duplicate
  // remains, so no child holds the launcher's end.
  Handle inheritableEnd;
  childEnd.h = childReads ? read : write;
  inheritableEnd.h = childReads ? write : read;
  if (!DuplicateHandle(GetCurrentProcess(), inheritableEnd.h, GetCurrentProcess(), &launcherEnd.h, 0,
                       FALSE, DUPLICATE_SAME_ACCESS))
    throw ProcessStartError();
}

// `folder`: the child's current folder; null: the launcher's.
void createProcess(const std::string& commandLine, const std::wstring* folder = nullptr) {
  auto line = toUtf16(commandLine);  // CreateProcessW may write into it
  if (!line) throw ProcessStartError();
  // The child's ends close when this returns, since the started child holds its own inherited
  // copies. On a throw, both sets close.
  Handle childEnds[3], launcherEnds[3];
  makePipe(childEnds[0], launcherEnds[0], true);
  makePipe(childEnds[1], launcherEnds[1], false);
  makePipe(childEnds[2], launcherEnds[2], false);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  startup.hStdInput = childEnds[0].h;
  startup.hStdOutput = childEnds[1].h;
  startup.hStdError = childEnds[2].h;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line->data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                      folder ? folder->c_str() : nullptr, &startup, &info))
    throw ProcessStartError();
  // The child is not waited on, so both of its handles are closed right away.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  keepUntilExit(launcherEnds);
}

}  // namespace

void startProgram(const std::string& program, const std::vector<std::optional<std::string>>& args) {
  createProcess(windowsCommandLine(program, args));
}

void startThroughInterpreter(const std::string& path) {
  const auto wide = toUtf16(path);
  if (!wide) throw ProcessStartError();
  const size_t separator = wide->find_last_of(L"\\/");
  if (separator == std::wstring::npos || separator + 1 == wide->size()) throw ProcessStartError();
  const std::wstring folder = wide->substr(0, separator + 1);
  // An unset COMSPEC is passed on as nothing to the command-line builders.
  const auto comspec = environmentVariable(L"COMSPEC");
  if (isNetworkPath(path)) {
    // The child inherits the variable; the launcher ends a second later.
    static const wchar_t* const variable = L"SNS_PATCHER_PATH";
    if (!SetEnvironmentVariableW(variable, wide->c_str())) throw ProcessStartError();
    // Unset's destructor clears the variable once createProcess returns or throws, so later
    // children do not inherit it.
    struct Unset {
      ~Unset() { SetEnvironmentVariableW(variable, nullptr); }
    } unset;
    createProcess(windowsInterpreterCommandLineThroughVariable(comspec, toUtf8(variable)));
    return;
  }
  createProcess(windowsInterpreterCommandLine(comspec, toUtf8(wide->substr(separator + 1))), &folder);
}

}  // namespace platform
