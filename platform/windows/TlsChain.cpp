/*
 * Checks a TLS server's certificate against the system roots for a host name and turns each
 * failure into a short message. serverChainFailure takes the peer certificate from a Schannel
 * context and hands it to serverCertificateFailure. That function first builds and checks the
 * chain for server-authentication use through chainFailure, then applies the SSL chain policy with
 * the host name.
 */
#include "platform/windows/TlsChain.h"

#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>
#include <sspi.h>

#include <cstdio>

#include "platform/windows/Certificates.h"
#include "platform/windows/Utf16.h"

namespace platform::windows {

namespace {

// Codes with a familiar wording map to it; any other code is shown in hex, so 1 prints as
// 0x00000001.
std::string policyFailure(DWORD code, const std::string& host) {
  switch (code) {
    case static_cast<DWORD>(CERT_E_CN_NO_MATCH): return "certificate does not name " + host;
    case static_cast<DWORD>(CERT_E_UNTRUSTEDROOT): return "self-signed certificate in certificate chain";
    case static_cast<DWORD>(CERT_E_CHAINING): return "unable to get local issuer certificate";
    case static_cast<DWORD>(CERT_E_EXPIRED): return "certificate has expired";
    case static_cast<DWORD>(CERT_E_WRONG_USAGE): return "unsupported certificate purpose";
    default: {
      char hex[16];
      snprintf(hex, sizeof hex, "0x%08lx", static_cast<unsigned long>(code));
      return std::string("server certificate refused (") + hex + ")";
    }
  }
}

}  // namespace

std::optional<std::string> serverCertificateFailure(const CERT_CONTEXT* cert, const std::string& host) {
  if (!cert) return "no server certificate";
  const auto name = toUtf16(host);
  // An empty or non-UTF-8 host is refused before any chain work, since the name check needs it.
  if (!name || name->empty()) return "no host name";
  CertChain chain;
  // The peer's own store is passed so the certificates the server sent can complete the chain.
  if (auto failure = chainFailure(cert, cert->hCertStore, nullptr, szOID_PKIX_KP_SERVER_AUTH, &chain))
    return failure;

  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof(ssl);
  ssl.dwAuthType = AUTHTYPE_SERVER;
  ssl.pwszServerName = const_cast<wchar_t*>(name->c_str());
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof(policy);
  policy.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof(status);
  if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.get(), &policy, &status))
    return "cannot check the server certificate: " + errorText(GetLastError());
  // A successful policy call only means the check ran; the verdict is in status.dwError.
  if (status.dwError != 0) return policyFailure(status.dwError, host);
  return std::nullopt;
}

std::optional<std::string> serverChainFailure(const _SecHandle* context, const std::string& host) {
  if (!context) return "no TLS connection";
  const CERT_CONTEXT* cert = nullptr;
  const SECURITY_STATUS status = QueryContextAttributesW(const_cast<CtxtHandle*>(context),
                                                         SECPKG_ATTR_REMOTE_CERT_CONTEXT, &cert);
  if (status != SEC_E_OK || !cert) return "the server sent no certificate";
  auto failure = serverCertificateFailure(cert, host);
  // The context from QueryContextAttributesW is freed here after the check, whatever the result.
  CertFreeCertificateContext(cert);
  return failure;
}

}  // namespace platform::windows
