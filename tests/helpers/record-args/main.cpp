// Writes {"args", "argv0", "cwd", "env", "stdio", "pid", "sid"} as JSON to
// the file named by SNS_RECORD_ARGS_TO, else to "<own path>.args.json".
// With SNS_RECORD_SLEEP_MS it then sleeps and writes "<that file>.done",
// which shows that it outlived whoever started it.
// "env" holds every SNS_* variable and those named in SNS_RECORD_ENV
// (comma-separated).

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

// Readers poll for the file, so it appears whole or not at all.
void writeAtomically(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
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
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (!eq) continue;
    const std::string name(*e, static_cast<size_t>(eq - *e));
    if (name.rfind("SNS_", 0) == 0 || wanted.find("," + name + ",") != std::string::npos)
      env[name] = eq + 1;
  }
  return env;
}

nlohmann::json standardStreams() {
  nlohmann::json streams = nlohmann::json::array();
  for (int fd = 0; fd <= 2; ++fd) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    streams.push_back(ec ? std::string("closed") : target.string());
  }
  return streams;
}

}  // namespace

int main(int argc, char** argv) {
  nlohmann::json record;
  record["argv0"] = argv[0];
  record["args"] = nlohmann::json::array();
  for (int i = 1; i < argc; ++i) record["args"].push_back(argv[i]);
  record["cwd"] = std::filesystem::current_path().string();
  record["env"] = recordedEnvironment();
  record["stdio"] = standardStreams();
  record["pid"] = getpid();
  record["sid"] = getsid(0);

  std::string target;
  if (const char* to = std::getenv("SNS_RECORD_ARGS_TO"); to && *to)
    target = to;
  else
    target = std::filesystem::read_symlink("/proc/self/exe").string() + ".args.json";
  // Invalid UTF-8 in an argument is kept as replacement characters rather
  // than ending the program before it has written anything.
  writeAtomically(target, record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));

  if (const char* ms = std::getenv("SNS_RECORD_SLEEP_MS"); ms && *ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(ms)));
    writeAtomically(target + ".done", "done\n");
  }
  return 0;
}
