// trust-ca BUNDLE.pem
// Adds every certificate of the bundle to the local machine's Root store,
// which the current user's trust includes. Meant for a test's own Wine
// prefix: on Windows it changes what the machine trusts. Wine keeps the
// certificates in the prefix's registry and does not let them be deleted
// again, so a prefix stays trusting. Exit code 0 on success.

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <string>

#include "platform/windows/Certificates.h"
#include "platform/windows/Utf16.h"

using namespace platform::windows;

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: trust-ca BUNDLE.pem\n");
    return 2;
  }
  std::string error;
  const CertStore bundle = loadPemBundle(toUtf8(argv[1]), error);
  if (!bundle) {
    std::fprintf(stderr, "trust-ca: %s\n", error.c_str());
    return 1;
  }
  const CertStore root(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root"));
  if (!root) {
    std::fprintf(stderr, "trust-ca: cannot open the Root store: %s\n", errorText(GetLastError()).c_str());
    return 1;
  }
  int failures = 0;
  const CERT_CONTEXT* cert = nullptr;
  while ((cert = CertEnumCertificatesInStore(bundle.get(), cert)))
    if (!CertAddCertificateContextToStore(root.get(), cert, CERT_STORE_ADD_REPLACE_EXISTING, nullptr)) ++failures;
  if (failures)
    std::fprintf(stderr, "trust-ca: %d certificates not added: %s\n", failures, errorText(GetLastError()).c_str());
  return failures ? 1 : 0;
}
