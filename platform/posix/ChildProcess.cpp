#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// Archives carry no mode bits, so a program just unpacked is not executable
// yet. Whoever may read it may now run it.
void makeExecutable(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const mode_t mode = st.st_mode | S_IXUSR | ((st.st_mode & (S_IRGRP | S_IROTH)) >> 2);
  if (mode != st.st_mode) chmod(path.c_str(), mode & 07777);
}

// posix_spawn itself reports a failed exec on glibc (2.24 on), musl and
// macOS, but a start through /bin/sh cannot: there the shell's exec fails
// after the spawn has succeeded. Checking first covers both.
bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The child is never waited for, yet it must not linger as a zombie while
// the launcher still runs: one detached thread per child reaps it when it
// ends. If the launcher exits first, the thread goes with it and init adopts
// the child. This touches no process-wide SIGCHLD setting.
void reapInBackground(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

void spawnDetached(const std::string& program, const std::vector<std::string>& argv) {
  SpawnSetup setup;
  // Not pipes: once the launcher has exited, a write to a pipe nobody reads
  // would kill the child with SIGPIPE.
  for (int fd = 0; fd <= 2; ++fd)
    if (posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null",
                                         fd == 0 ? O_RDONLY : O_WRONLY, 0) != 0)
      throw ProcessStartError();
  // Its own session, so that it outlives the launcher and no signal sent to
  // the launcher's group reaches it; signals the launcher ignores or blocks
  // (SIGPIPE among them) are not handed down.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  if (posix_spawnattr_setsigdefault(&setup.attributes, &all) != 0 ||
      posix_spawnattr_setsigmask(&setup.attributes, &none) != 0 ||
      posix_spawnattr_setflags(&setup.attributes,
                               POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) != 0)
    throw ProcessStartError();

  std::vector<char*> cArgv;
  for (const auto& a : argv) cArgv.push_back(const_cast<char*>(a.c_str()));
  cArgv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, cArgv.data(), environ) != 0)
    throw ProcessStartError();
  reapInBackground(pid);
}

}  // namespace

void startProgram(const std::string& program, const std::vector<std::optional<std::string>>& args) {
  makeExecutable(program);
  if (!isExecutableFile(program)) throw ProcessStartError();
  std::vector<std::string> argv{program};
  for (const auto& a : args) argv.push_back(a.value_or(""));
  spawnDetached(program, argv);
}

void startThroughInterpreter(const std::string& path) {
  makeExecutable(path);
  if (!isExecutableFile(path)) throw ProcessStartError();
  // The path is the shell's $0, never part of the command text, so nothing in
  // it is interpreted. A bare name would be looked up on PATH instead.
  const std::string target = path.find('/') == std::string::npos ? "./" + path : path;
  spawnDetached("/bin/sh", {"/bin/sh", "-c", "exec \"$0\"", target});
}

}  // namespace platform
