/*
 * Registers core.IManifest as an interface naming the six update-manifest keys, and nothing else.
 */
#include "core/IManifest.h"

#include "runtime/Reflect.h"

namespace core {

void IManifest::__register() {
  runtime::ClassBuilder<IManifest>("core.IManifest")
      .interface({"patcherVersion", "clientVersion", "patcherURL", "dataPath", "compressedDataPath", "patchFiles"});
}

}  // namespace core
