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
// signature (SHA-1, SHA-256, SHA-384 or SHA-512 image digest; a certificate
// table that holds the signature alone) and, outside Windows, a program or
// script with a detached CMS signature appended in the layout of Linux
// kernel module signatures. The signer must chain to a trusted root, allow
// code signing, and carry the publisher as its subject organisation or
// common name. A time stamp of an Authenticode signature (RFC 3161 or a
// counter-signature), itself trusted for time stamping, sets the time at
// which the signer's chain is checked; one that does not verify refuses.
SignatureVerdict verifyCodeSignature(const std::string& path, const std::string& publisher,
                                     const std::string& caFile);

}  // namespace platform
