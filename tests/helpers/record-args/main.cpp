// Writes {"args", "argv0", "cwd", "env", "stdio", "pid", "sid"} as JSON to
// the file named by SNS_RECORD_ARGS_TO, else to "<own path>.args.json".
// On Windows "stdio" holds each standard handle's kind and there is no "sid".
// With SNS_RECORD_SLEEP_MS it then sleeps and writes "<that file>.done",
// which shows that it outlived whoever started it.
// "env" holds every SNS_* variable and those named in SNS_RECORD_ENV
// (comma-separated).

#include <nlohmann/json.hpp>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
extern char** environ;
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

#ifdef _WIN32
std::string narrow(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  return s;
}

// The arguments as the command line holds them, in UTF-16, so that no code
// page stands between.
std::vector<std::string> commandLineArguments(int, char**) {
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> args;
  for (int i = 0; i < n; ++i) args.push_back(narrow(wide[i]));
  LocalFree(wide);
  return args;
}

nlohmann::json standardStreams() {
  nlohmann::json streams = nlohmann::json::array();
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE h = GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) {
      streams.push_back("closed");
      continue;
    }
    switch (GetFileType(h)) {
      case FILE_TYPE_DISK: streams.push_back("file"); break;
      case FILE_TYPE_PIPE: streams.push_back("pipe"); break;
      case FILE_TYPE_CHAR: streams.push_back("char"); break;
      default: streams.push_back("unknown");
    }
  }
  return streams;
}

int processId() { return static_cast<int>(GetCurrentProcessId()); }

std::string ownPath() {
  std::vector<wchar_t> path(32768);
  DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path[n < path.size() ? n : 0] = L'\0';
  return narrow(path.data());
}

char** environment() { return _environ; }
#else
std::vector<std::string> commandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

nlohmann::json standardStreams() {
  nlohmann::json streams = nlohmann::json::array();
  for (int fd = 0; fd <= 2; ++fd) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    streams.push_back(ec ? std::string("closed") : target.string());
  }
  return streams;
}

int processId() { return getpid(); }

std::string ownPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

char** environment() { return environ; }
#endif

// Readers poll for the file, so it appears whole or not at all.
void writeAtomically(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp" + std::to_string(processId());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::filesystem::rename(temporary, path);
}

nlohmann::json recordedEnvironment() {
  std::string wanted = std::getenv("SNS_RECORD_ENV") ? std::getenv("SNS_RECORD_ENV") : "";
  wanted = "," + wanted + ",";
  nlohmann::json env = nlohmann::json::object();
  for (char** e = environment(); *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (!eq) continue;
    const std::string name(*e, static_cast<size_t>(eq - *e));
    if (name.rfind("SNS_", 0) == 0 || wanted.find("," + name + ",") != std::string::npos)
      env[name] = eq + 1;
  }
  return env;
}

}  // namespace

int main(int argc, char** argv) {
  nlohmann::json record;
  const std::vector<std::string> args = commandLineArguments(argc, argv);
  record["argv0"] = args.empty() ? "" : args[0];
  record["args"] = nlohmann::json::array();
  for (std::size_t i = 1; i < args.size(); ++i) record["args"].push_back(args[i]);
  record["cwd"] = std::filesystem::current_path().string();
  record["env"] = recordedEnvironment();
  record["stdio"] = standardStreams();
  record["pid"] = processId();
#ifndef _WIN32
  record["sid"] = getsid(0);
#endif

  std::string target;
  if (const char* to = std::getenv("SNS_RECORD_ARGS_TO"); to && *to)
    target = to;
  else
    target = ownPath() + ".args.json";
  // Invalid UTF-8 in an argument is kept as replacement characters rather
  // than ending the program before it has written anything.
  writeAtomically(target, record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));

  if (const char* ms = std::getenv("SNS_RECORD_SLEEP_MS"); ms && *ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(ms)));
    writeAtomically(target + ".done", "done\n");
  }
  return 0;
}
