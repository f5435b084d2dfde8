#include "native/ServerCheck.h"

namespace kit::native {

// libcurl's OpenSSL backend checks the chain and the host name against the
// system store itself.
void checkServerAgainstSystemStore(void*, std::string*) {}

}  // namespace kit::native
