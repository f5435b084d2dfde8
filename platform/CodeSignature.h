#pragma once
// Code-signature check of a downloaded program before it is started.

#include <string>

namespace platform {

struct SignatureVerdict {
  bool valid = false;
  std::string reason;  // for the debug trace
};

// Verifies `path` against `publisher` with roots from the PEM bundle `caFile`
// (empty: the system store). Accepts a PE file with an Authenticode
// signature and, outside Windows, a program or script with a detached CMS
// signature appended in the layout of Linux kernel module signatures. The
// signer must chain to a trusted root, allow code signing, and carry the
// publisher as its subject organisation or common name.
SignatureVerdict verifyCodeSignature(const std::string& path, const std::string& publisher,
                                     const std::string& caFile);

}  // namespace platform
