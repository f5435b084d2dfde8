/*
 * Turns a three-part version text into one number and compares two texts by that number; gt and lt
 * are also registered with the runtime, two arguments each.
 */
#include "update/Version.h"

#include "runtime/Reflect.h"
#include "runtime/Std.h"
#include "runtime/StringTools.h"
#include "runtime/Thrown.h"

namespace update {

double Version::value(const std::optional<std::string>& version) {
  // A null text splits into one empty part, so it is malformed too.
  auto parts = runtime::StringTools::split(version.value_or(""), ".");
  if (parts.size() != 3) throw runtime::Thrown(MALFORMED);
  auto part = [&](int i) -> double { return runtime::Std::parseInt(parts[i]).value_or(0); };
  double major = part(0), minor = part(1), patch = part(2);
  // Example: "2.15.7" gives 2 + 15/1000 + 7/100000 = 2.01507.
  return major + minor / 1000.0 + patch / 100000.0;
}

bool Version::gt(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  // value(a) runs first, so a malformed a throws before b is read.
  double va = value(a);
  return va > value(b);
}

bool Version::lt(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  double va = value(a);
  return va < value(b);
}

void Version::__register() {
  using runtime::arg;
  using runtime::Array;
  using runtime::Dynamic;
  using runtime::Std;
  // Each wrapper reads its two arguments as text and returns the comparison wrapped as a Dynamic.
  runtime::ClassBuilder<Version>("update._Version.Version_Impl_")
      .staticMethod("gt", 2, [](const Array& a) { return Dynamic(gt(Std::text(arg(a, 0)), Std::text(arg(a, 1)))); })
      .staticMethod("lt", 2, [](const Array& a) { return Dynamic(lt(Std::text(arg(a, 0)), Std::text(arg(a, 1)))); });
}

}  // namespace update
