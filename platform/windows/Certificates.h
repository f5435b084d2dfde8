#pragma once
// Certificate stores and chains of CryptoAPI, shared by the code-signature
// and the TLS server checks.

#include <windows.h>
#include <wincrypt.h>

#include <memory>
#include <optional>
#include <string>

namespace platform::windows {

struct StoreCloser {
  void operator()(void* store) const { CertCloseStore(store, 0); }
};
using CertStore = std::unique_ptr<void, StoreCloser>;

struct ChainFree {
  void operator()(const CERT_CHAIN_CONTEXT* chain) const { CertFreeCertificateChain(chain); }
};
using CertChain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFree>;

struct EngineFree {
  void operator()(void* engine) const { CertFreeCertificateChainEngine(static_cast<HCERTCHAINENGINE>(engine)); }
};
using ChainEngine = std::unique_ptr<void, EngineFree>;

// An in-memory store of every certificate of a PEM bundle (UTF-8 path).
// Null with the reason in `error` when the file cannot be read or holds no
// certificate.
CertStore loadPemBundle(const std::string& path, std::string& error);

// A chain engine whose only trust anchors are the certificates of `roots`.
ChainEngine exclusiveRootEngine(HCERTSTORE roots, std::string& error);

// Builds the chain of `cert` for one extended key usage (an OID such as
// szOID_PKIX_KP_CODE_SIGNING) at `at` (null: the current time), without
// network access.
// `engine` null: the system's engine and its Root store. `extra`: further
// certificates that may complete the chain (those a peer or signature sent).
// Returns the reason the chain is not trusted, or nothing when it is.
std::optional<std::string> chainFailure(const CERT_CONTEXT* cert, HCERTSTORE extra, HCERTCHAINENGINE engine,
                                        const char* usage, CertChain* built = nullptr,
                                        const FILETIME* at = nullptr);

// The text of a chain's error status, worded as OpenSSL words the same
// failure, so that both platforms give a reader the same reasons.
std::string chainErrorText(DWORD errorStatus);

}  // namespace platform::windows
