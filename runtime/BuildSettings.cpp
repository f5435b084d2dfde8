#include "runtime/BuildSettings.h"

#include "GeneratedSettings.h"  // the generated values of this variant

namespace runtime::build {

const char* manifestURL() { return generated::manifestURL; }
const char* tlsCaFile() { return generated::tlsCaFile; }
const char* codesignPublisher() { return generated::codesignPublisher; }
const char* codesignCaFile() { return generated::codesignCaFile; }
const char* launcherVersion() { return generated::launcherVersion; }
bool acceptsTestSettings() { return generated::testSettings; }

}  // namespace runtime::build
