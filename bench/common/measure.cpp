// Runs one command of a benchmark and says what it used. The benchmark
// scripts start every measured command through this small program rather
// than themselves: the kernel counts a process's peak memory from the
// process it was forked from, up to its exec, so a command started straight
// from a script that holds a large game list in memory would show at least
// the script's own size.
//
//   bench_measure OUT_FILE COMMAND [ARG...]
//
// Writes "wall_s user_s system_s peak_kib exit_code start" to OUT_FILE once
// the command has ended (CPU and peak of the command and of the children it
// waited for; start: the wall-clock time, in seconds since the epoch, right
// before it was started) and exits with the command's exit code.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_FILE COMMAND [ARG...]\n", argv[0]);
    return 2;
  }
  double start = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return 2;
  }
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return 2;
    }
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 2;
  }
  std::fprintf(out, "%.6f %.6f %.6f %ld %d %.6f\n", wall, seconds(usage.ru_utime), seconds(usage.ru_stime),
               usage.ru_maxrss, code, start);
  std::fclose(out);
  return code;
}
