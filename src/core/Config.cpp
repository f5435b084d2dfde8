#include "core/Config.h"

#include "runtime/BuildSettings.h"
#include "runtime/Reflect.h"

namespace core {

std::string Config::patcherVersion;
std::string Config::manifestURL;
runtime::Dynamic Config::manifestData;
std::optional<std::string> Config::authToken;
std::optional<std::string> Config::language;
std::optional<std::string> Config::country;
std::optional<std::string> Config::entryTag;

void Config::__register() {
  // The two constants are listed but not reachable by name.
  runtime::ClassBuilder<Config>("core.Config")
      .hiddenStatic("patcherVersion")
      .hiddenStatic("manifestURL")
      .staticVar("manifestData", &manifestData)
      .staticVar("authToken", &authToken)
      .staticVar("language", &language)
      .staticVar("country", &country)
      .staticVar("entryTag", &entryTag);
}

void Config::__boot() {
  // The project's version in the build is the one source of this value.
  patcherVersion = runtime::build::launcherVersion();
  manifestURL = runtime::build::manifestURL();
  manifestData = nullptr;
  authToken.reset();
  language.reset();
  country.reset();
  entryTag.reset();
}

}  // namespace core
