#pragma once
// Checks of the TLS server beyond what the TLS library does, for transfers
// that trust the system's certificate store. kit/native/posix and
// kit/native/windows implement it.

#include <string>

namespace kit::native {

// Sets on the curl easy handle whatever this platform needs so that only a
// server whose chain reaches the system store and names the URL's host gets
// the request. Why a server was refused goes to `failure`, which lives as
// long as the handle.
void checkServerAgainstSystemStore(void* easy, std::string* failure);

}  // namespace kit::native
