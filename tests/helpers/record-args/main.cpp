// Writes {"args", "argv0", "cwd", "env", "stdio", "pid", and on POSIX "sid",
// on Windows "commandLine" and "consoleWindow"} as JSON to the file named by
// SNS_RECORD_ARGS_TO, else to "<own path>.args.json".
// With SNS_RECORD_SLEEP_MS it then sleeps and writes "<that file>.done",
// which shows that it outlived whoever started it.
// "env" holds every SNS_* variable and those named in SNS_RECORD_ENV
// (comma-separated).
// On Windows every text is taken in UTF-16 and written as UTF-8; "stdio"
// gives the kind of each standard handle ("pipe", "char", "disk", "closed").

#include <nlohmann/json.hpp>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
std::string utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

std::string pathText(const fs::path& p) { return utf8(p.wstring()); }

std::map<std::string, std::string> environment() {
  std::map<std::string, std::string> all;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* e = block; e && *e; e += wcslen(e) + 1) {
    const std::wstring entry(e);
    const size_t eq = entry.find(L'=', 1);  // "=C:=C:\..." entries start with one
    if (eq != std::wstring::npos) all[utf8(entry.substr(0, eq))] = utf8(entry.substr(eq + 1));
  }
  FreeEnvironmentStringsW(block);
  return all;
}

std::string variable(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value ? utf8(value) : std::string();
}

nlohmann::json standardStreams() {
  nlohmann::json streams = nlohmann::json::array();
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE h = GetStdHandle(which);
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
  buffer.resize(GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size())));
  return fs::path(buffer);
}

unsigned long processId() { return GetCurrentProcessId(); }

void replace(const fs::path& from, const fs::path& to) {
  MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING);
}
#else
std::string pathText(const fs::path& p) { return p.string(); }

std::map<std::string, std::string> environment() {
  std::map<std::string, std::string> all;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) all[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  return all;
}

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : std::string();
}

nlohmann::json standardStreams() {
  nlohmann::json streams = nlohmann::json::array();
  for (int fd = 0; fd <= 2; ++fd) {
    std::error_code ec;
    const auto target = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    streams.push_back(ec ? std::string("closed") : target.string());
  }
  return streams;
}

fs::path ownPath() { return fs::read_symlink("/proc/self/exe"); }

long processId() { return getpid(); }

void replace(const fs::path& from, const fs::path& to) { fs::rename(from, to); }
#endif

#ifdef _WIN32
#define NAME(text) L##text
#else
#define NAME(text) text
#endif

// Readers poll for the file, so it appears whole or not at all.
void writeAtomically(const fs::path& path, const std::string& text) {
  fs::path temporary = path;
  temporary += ".tmp" + std::to_string(processId());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
  }
  replace(temporary, path);
}

nlohmann::json recordedEnvironment() {
  const std::string wanted = "," + variable(NAME("SNS_RECORD_ENV")) + ",";
  nlohmann::json env = nlohmann::json::object();
  for (const auto& [name, value] : environment())
    if (name.rfind("SNS_", 0) == 0 || wanted.find("," + name + ",") != std::string::npos) env[name] = value;
  return env;
}

fs::path fromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

int record(const std::vector<std::string>& argv) {
  nlohmann::json record;
  record["argv0"] = argv[0];
  record["args"] = nlohmann::json::array();
  for (size_t i = 1; i < argv.size(); ++i) record["args"].push_back(argv[i]);
  record["cwd"] = pathText(fs::current_path());
  record["env"] = recordedEnvironment();
  record["stdio"] = standardStreams();
  record["pid"] = processId();
#ifdef _WIN32
  record["commandLine"] = utf8(GetCommandLineW());
  record["consoleWindow"] = GetConsoleWindow() != nullptr;
#else
  record["sid"] = getsid(0);
#endif

  const std::string to = variable(NAME("SNS_RECORD_ARGS_TO"));
  fs::path target = to.empty() ? ownPath() : fromUtf8(to);
  if (to.empty()) target += ".args.json";
  // Invalid UTF-8 in an argument is kept as replacement characters rather
  // than ending the program before it has written anything.
  writeAtomically(target, record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));

  if (const std::string ms = variable(NAME("SNS_RECORD_SLEEP_MS")); !ms.empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(ms.c_str())));
    fs::path done = target;
    done += ".done";
    writeAtomically(done, "done\n");
  }
  return 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(utf8(argv[i]));
  return record(args);
}
#else
int main(int argc, char** argv) { return record(std::vector<std::string>(argv, argv + argc)); }
#endif
