/*
 * Supplies the POSIX side of record-args. The environment comes from environ, each standard stream
 * is named by where its /proc/self/fd link points, the program's own path comes from
 * /proc/self/exe, and a finished file takes its place by rename. main hands argv unchanged to
 * record, which calls these functions.
 */
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "Recorder.h"

extern char** environ;

namespace recorder {

std::string pathText(const fs::path& path) { return path.string(); }

std::map<std::string, std::string> environment() {
  std::map<std::string, std::string> all;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    // Splits at the first '=', so a value may itself contain '='; an entry with no '=' is skipped.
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
    // A closed descriptor has no link, so the read fails and the stream is "closed".
    const auto target = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    streams.push_back(ec ? std::string("closed") : target.string());
  }
  return streams;
}

fs::path ownPath() { return fs::read_symlink("/proc/self/exe"); }

long long processId() { return getpid(); }

void replace(const fs::path& from, const fs::path& to) { fs::rename(from, to); }

void addSystemFields(nlohmann::json& record) { record["sid"] = getsid(0); }

}  // namespace recorder

int main(int argc, char** argv) { return recorder::record(std::vector<std::string>(argv, argv + argc)); }
