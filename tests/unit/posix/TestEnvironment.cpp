/*
 * Sets a variable for this process, replacing any old value, or unsets it.
 */
#include "TestEnvironment.h"

namespace testing_support {

void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
}

}  // namespace testing_support
