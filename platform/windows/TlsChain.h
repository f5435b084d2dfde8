#pragma once
// The TLS server's certificate chain, checked by the launcher itself: Wine's
// Schannel accepts any server when the system store is used, so the HTTP
// client runs this before it sends a request.

#include <windows.h>
#include <wincrypt.h>

#include <optional>
#include <string>

struct _SecHandle;  // CtxtHandle of <sspi.h>

namespace platform::windows {

// For an established Schannel connection (curl's CURLINFO_TLS_SSL_PTR gives
// its CtxtHandle): the reason the server's chain is not trusted for `host`
// by the system's Root store, or nothing when it is.
std::optional<std::string> serverChainFailure(const _SecHandle* context, const std::string& host);

// The same for the certificate the server presented; the certificates it
// sent along sit in `cert`'s own store.
std::optional<std::string> serverCertificateFailure(const CERT_CONTEXT* cert, const std::string& host);

}  // namespace platform::windows
