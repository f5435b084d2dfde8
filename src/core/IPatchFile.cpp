/*
 * Registers core.IPatchFile as an interface naming the four patch-file entry keys.
 */
#include "core/IPatchFile.h"

#include "runtime/Reflect.h"

namespace core {

void IPatchFile::__register() {
  runtime::ClassBuilder<IPatchFile>("core.IPatchFile").interface({"path", "hash", "data", "file"});
}

}  // namespace core
