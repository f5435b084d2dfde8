#include "TestEnvironment.h"

namespace testing_support {

void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
  // The C runtime's copy and the process's own both change; an empty value removes.
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");
}

}  // namespace testing_support
