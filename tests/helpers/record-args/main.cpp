// Writes {"args", "argv0", "cwd", "env", "stdio", "pid", and on POSIX "sid",
// on Windows "commandLine" and "consoleWindow"} as JSON to the file named by
// SNS_RECORD_ARGS_TO, else to "<own path>.args.json".
// With SNS_RECORD_SLEEP_MS it then sleeps and writes "<that file>.done",
// which shows that it outlived whoever started it.
// "env" holds every SNS_* variable and those named in SNS_RECORD_ENV
// (comma-separated).
// On Windows every text is taken in UTF-16 and written as UTF-8; "stdio"
// gives the kind of each standard handle ("pipe", "char", "disk", "closed").

#include "Recorder.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace recorder {

namespace {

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
  const std::string wanted = "," + variable("SNS_RECORD_ENV") + ",";
  nlohmann::json env = nlohmann::json::object();
  for (const auto& [name, value] : environment())
    if (name.rfind("SNS_", 0) == 0 || wanted.find("," + name + ",") != std::string::npos) env[name] = value;
  return env;
}

fs::path fromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

}  // namespace

int record(const std::vector<std::string>& argv) {
  nlohmann::json record;
  record["argv0"] = argv[0];
  record["args"] = nlohmann::json::array();
  for (size_t i = 1; i < argv.size(); ++i) record["args"].push_back(argv[i]);
  record["cwd"] = pathText(fs::current_path());
  record["env"] = recordedEnvironment();
  record["stdio"] = standardStreams();
  record["pid"] = processId();
  addSystemFields(record);

  const std::string to = variable("SNS_RECORD_ARGS_TO");
  fs::path target = to.empty() ? ownPath() : fromUtf8(to);
  if (to.empty()) target += ".args.json";
  // Invalid UTF-8 in an argument is kept as replacement characters rather
  // than ending the program before it has written anything.
  writeAtomically(target, record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));

  if (const std::string ms = variable("SNS_RECORD_SLEEP_MS"); !ms.empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(ms.c_str())));
    fs::path done = target;
    done += ".done";
    writeAtomically(done, "done\n");
  }
  return 0;
}

}  // namespace recorder
