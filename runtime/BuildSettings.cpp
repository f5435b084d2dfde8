#include "runtime/BuildSettings.h"

#include <cstdlib>

#include "GeneratedSettings.h"  // the generated values of this variant

namespace runtime::build {

const char* manifestURL() {
  // A test launcher fetches from the server its test started, on whatever
  // port that took: tests then need no port of their own and run side by side.
  if (generated::testSettings) {
    const char* url = std::getenv("SNS_TEST_MANIFEST_URL");
    if (url && *url) return url;
  }
  return generated::manifestURL;
}
const char* tlsCaFile() { return generated::tlsCaFile; }
const char* codesignPublisher() { return generated::codesignPublisher; }
const char* codesignCaFile() { return generated::codesignCaFile; }
const char* launcherVersion() { return generated::launcherVersion; }
bool acceptsTestSettings() { return generated::testSettings; }

}  // namespace runtime::build
