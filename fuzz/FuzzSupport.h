#pragma once
// What every fuzz target shares: the classes registered once as the process
// entry does, a quiet debug trace, and a scratch folder of its own.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "Registration.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace fuzzing {

inline void setUpOnce() {
  static bool done = [] {
    program::registerAllClasses();
    program::runStaticInitialisers();
    // Traces of refused input would drown the fuzzer's own output.
    runtime::setTraceSink([](const std::string&) {});
    return true;
  }();
  (void)done;
}

// A fresh folder below the temporary folder, removed at exit.
class Scratch {
public:
  explicit Scratch(const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("sns-fuzz-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

}  // namespace fuzzing
