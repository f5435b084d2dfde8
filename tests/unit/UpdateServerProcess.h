#pragma once
// Starts tools/update-server on a free port for one test and stops it again.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

class UpdateServerProcess {
public:
  // Serves `root`; `faults` is the fault file's JSON (see the tool), written
  // beside the logs in `workDir`. `certName` picks the certificate pair
  // ("server" or "untrusted-server") from the TLS fixtures.
  UpdateServerProcess(const std::string& root, const std::string& workDir, const std::string& faults = "{}",
                      const std::string& certName = "server")
      : faultsPath_(workDir + "/faults.json"), connectionsPath_(workDir + "/connections.log") {
    setFaults(faults);
    std::string tls = std::string(SNS_FIXTURES_DIR) + "/tls/";
    std::vector<std::string> args = {std::string(SNS_SOURCE_DIR) + "/tools/update-server",
                                      "--root", root, "--port", "0",
                                      "--cert", tls + certName + ".pem", "--key", tls + certName + ".key",
                                      "--faults", faultsPath_, "--log", workDir + "/requests.log",
                                      "--connection-log", connectionsPath_};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
      throw std::runtime_error("could not start the update server");
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    FILE* out = ::fdopen(fds[0], "r");
    char line[64] = {0};
    if (!std::fgets(line, sizeof line, out) || std::sscanf(line, "ready %d", &port_) != 1) {
      std::fclose(out);
      throw std::runtime_error("the update server did not start");
    }
    std::fclose(out);
  }
  ~UpdateServerProcess() {
    ::kill(pid_, SIGTERM);
    int status;
    ::waitpid(pid_, &status, 0);
  }
  UpdateServerProcess(const UpdateServerProcess&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const { return "https://localhost:" + std::to_string(port_) + path; }
  void setFaults(const std::string& json) {
    std::string tmp = faultsPath_ + ".tmp";
    std::ofstream(tmp) << json;
    std::rename(tmp.c_str(), faultsPath_.c_str());
  }
  // The client port of each request so far: equal ports shared a connection.
  std::vector<int> connections() const {
    std::vector<int> ports;
    std::ifstream in(connectionsPath_);
    std::string l;
    while (std::getline(in, l))
      if (!l.empty()) ports.push_back(std::stoi(l));
    return ports;
  }

private:
  std::string faultsPath_, connectionsPath_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace testing_support
