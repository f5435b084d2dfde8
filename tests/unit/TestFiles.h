#pragma once
// Small helpers for tests that make files with real tools: a fresh folder
// per test, shell commands run inside it, whole-file reads and writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

class TempDir {
public:
  TempDir() {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    for (char& c : name)
      if (c == '/') c = '_';
    static int serial = 0;  // several folders in one test
    // A folder of that name left by an earlier run that cannot be removed
    // (process numbers come round again) gives way to the next name.
    std::error_code ec;
    do {
      path_ = std::filesystem::path(::testing::TempDir()) /
              ("sns-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
      ec.clear();
      std::filesystem::remove_all(path_, ec);
    } while (ec);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  // The folder's path with a trailing separator, as extraction takes it.
  std::string folder() const { return path_.string() + "/"; }
  std::string operator/(const std::string& rel) const { return (path_ / rel).string(); }

private:
  std::filesystem::path path_;
};

// Runs a shell command in `dir`; fails the test when it does not exit 0.
inline void run(const std::filesystem::path& dir, const std::string& command) {
  std::string full = "cd '" + dir.string() + "' && " + command;
  int rc = std::system(full.c_str());
  ASSERT_EQ(rc, 0) << full;
}

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string readText(const std::filesystem::path& p) {
  auto b = readFile(p);
  return std::string(b.begin(), b.end());
}

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

inline void writeFile(const std::filesystem::path& p, const std::string& content) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

}  // namespace testing_support

namespace testing_support {

// Runs a Python 3 program in `dir` (written to a file, so no shell quoting).
inline void python(const std::filesystem::path& dir, const std::string& program) {
  auto script = dir / "fixture.py";
  writeFile(script, program);
  run(dir, "python3 fixture.py");
}

}  // namespace testing_support
