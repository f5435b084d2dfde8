#pragma once
// Setting an environment variable for the length of a test, on either
// platform, and putting back what was there.

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

// Sets `name` to `value`, or removes it for no value (posix/ and windows/
// each implement it).
void setEnvironment(const std::string& name, const std::optional<std::string>& value);

inline std::optional<std::string> environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// The variable set while this lives, then as it was before.
class ScopedEnvironment {
public:
  ScopedEnvironment(std::string name, const std::string& value)
      : name_(std::move(name)), saved_(environment(name_)) {
    setEnvironment(name_, value);
  }
  ~ScopedEnvironment() { setEnvironment(name_, saved_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace testing_support
