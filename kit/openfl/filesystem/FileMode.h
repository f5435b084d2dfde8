/*
 * File mode names as plain strings; a stream compares the caller's mode string with these to
 * choose how to open a file.
 */
#pragma once

#include <string>

namespace openfl::filesystem {

struct FileMode {
  inline static const std::string READ = "read";
  inline static const std::string WRITE = "write";
  inline static const std::string APPEND = "append";
  inline static const std::string UPDATE = "update";
};

}  // namespace openfl::filesystem
