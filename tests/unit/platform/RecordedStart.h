#pragma once
// Reading what the record-args program wrote about how it was started.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

namespace testing_support {

// A generous bound for a loaded machine (and a cold Wine), not a speed check.
inline bool waitForFile(const std::filesystem::path& path) {
  for (int i = 0; i < 600; ++i) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

inline nlohmann::json readRecord(const std::filesystem::path& path) {
  const auto name = path.u8string();
  EXPECT_TRUE(waitForFile(path)) << std::string(name.begin(), name.end());
  std::ifstream in(path, std::ios::binary);
  return nlohmann::json::parse(in);
}

// Arguments that a command line, its parser or a shell could mangle; a null
// one reaches the program as an empty argument.
inline const std::vector<std::optional<std::string>> kHardArguments{
    "plain",
    "two words",
    " padded ",
    "say \"hi\"",
    "trailing\\",
    "\\\\server\\share\\",
    "a\\\\\"b",
    "",
    std::nullopt,
    "tab\there",
    "Gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac",
    "-dash",
    "$HOME `id` ; | & *",
    "%PATH% ^ & | < > ( ) !x!",
    "line\nbreak",
    "'single'"};

}  // namespace testing_support
