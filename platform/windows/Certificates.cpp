/*
 * Wraps CryptoAPI for certificate checks. A PEM bundle is read into an in-memory store, and that
 * store can become the only trust anchors of a chain engine. A certificate's chain is built for
 * one usage without network access, and a failure is worded as OpenSSL words it. Each CryptoAPI
 * object handed back is owned by a unique_ptr type that frees it.
 */
#include "platform/windows/Certificates.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/windows/Utf16.h"

namespace platform::windows {

namespace {

// The UTF-8 path is turned into UTF-16 so that non-ASCII names open. A failed conversion or open
// gives no text; otherwise the whole file is read in binary.
std::optional<std::string> readText(const std::string& path) {
  const auto wide = toUtf16(path);
  if (!wide) return std::nullopt;
  std::ifstream in(std::filesystem::path(*wide), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

CertStore loadPemBundle(const std::string& path, std::string& error) {
  const auto text = readText(path);
  if (!text) {
    error = "cannot read " + path;
    return nullptr;
  }
  CertStore store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr));
  if (!store) {
    error = "cannot open a certificate store: " + errorText(GetLastError());
    return nullptr;
  }
  static constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  static constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  int added = 0;
  // Each pass takes one BEGIN…END block. `at` is moved past the END marker before decoding, so a
  // block that fails to decode is skipped and not found again. A BEGIN with no END after it ends
  // the scan.
  for (size_t at = text->find(kBegin); at != std::string::npos; at = text->find(kBegin, at)) {
    const size_t end = text->find(kEnd, at);
    if (end == std::string::npos) break;
    const std::string block = text->substr(at, end + kEnd.size() - at);
    at = end + kEnd.size();
    // The first call, with no buffer, only reports the DER size. The second call fills a buffer of
    // that size.
    DWORD size = 0;
    if (!CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER,
                              nullptr, &size, nullptr, nullptr))
      continue;
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER,
                              der.data(), &size, nullptr, nullptr))
      continue;
    // A certificate already in the store succeeds again and is counted again, so `added` only
    // tells whether any block was accepted.
    if (CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, der.data(), size,
                                         CERT_STORE_ADD_USE_EXISTING, nullptr))
      ++added;
  }
  if (added == 0) {
    error = "no certificate in " + path;
    return nullptr;
  }
  return store;
}

ChainEngine exclusiveRootEngine(HCERTSTORE roots, std::string& error) {
  CERT_CHAIN_ENGINE_CONFIG config{};
  // The size up to the exclusive stores, which Windows 7 introduced: the
  // header's full size adds later fields that Wine refuses.
  config.cbSize = offsetof(CERT_CHAIN_ENGINE_CONFIG, hExclusiveTrustedPeople) + sizeof(HCERTSTORE);
  // Chains built by this engine count as trusted only when they end at a certificate of `roots`.
  config.hExclusiveRoot = roots;
  HCERTCHAINENGINE engine = nullptr;
  if (!CertCreateCertificateChainEngine(&config, &engine)) {
    error = "cannot set up the chain check: " + errorText(GetLastError());
    return nullptr;
  }
  return ChainEngine(engine);
}

std::optional<std::string> chainFailure(const CERT_CONTEXT* cert, HCERTSTORE extra, HCERTCHAINENGINE engine,
                                        const char* usage, CertChain* built, const FILETIME* at) {
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof(para);
  LPSTR usages[] = {const_cast<LPSTR>(usage)};
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  const CERT_CHAIN_CONTEXT* chain = nullptr;
  // Only cached URL data is used, so no issuer or revocation data is fetched. `at` is cast because
  // the API takes a non-const time, and null means now. A failed build leaves `built` untouched.
  if (!CertGetCertificateChain(engine, cert, const_cast<FILETIME*>(at), extra, &para, CERT_CHAIN_CACHE_ONLY_URL_RETRIEVAL,
                               nullptr, &chain))
    return "cannot build the chain: " + errorText(GetLastError());
  // The chain is owned at once, so it is freed on return when `built` is null. When `built` is
  // given, the caller gets the chain even if it failed.
  CertChain owned(chain);
  const DWORD status = chain->TrustStatus.dwErrorStatus;
  if (built) *built = std::move(owned);
  if (status != CERT_TRUST_NO_ERROR) return chainErrorText(status);
  return std::nullopt;
}

std::string chainErrorText(DWORD status) {
  // In the order OpenSSL meets them: first the path, then each certificate.
  static const struct {
    DWORD flag;
    const char* text;
  } kTexts[] = {
      {CERT_TRUST_IS_PARTIAL_CHAIN, "unable to get local issuer certificate"},
      {CERT_TRUST_IS_UNTRUSTED_ROOT, "self-signed certificate in certificate chain"},
      {CERT_TRUST_IS_CYCLIC, "certificate chain is cyclic"},
      {CERT_TRUST_IS_NOT_SIGNATURE_VALID, "certificate signature failure"},
      {CERT_TRUST_IS_NOT_TIME_VALID, "certificate has expired or is not yet valid"},
      {CERT_TRUST_IS_REVOKED, "certificate revoked"},
      {CERT_TRUST_IS_NOT_VALID_FOR_USAGE, "unsupported certificate purpose"},
      {CERT_TRUST_INVALID_BASIC_CONSTRAINTS, "invalid CA certificate"},
      {CERT_TRUST_IS_EXPLICIT_DISTRUST, "certificate rejected"},
  };
  // The first listed flag that is set wins. A status holding both the partial-chain and the
  // time-validity flags reads "unable to get local issuer certificate".
  for (const auto& t : kTexts)
    if (status & t.flag) return t.text;
  char hex[16];
  // A status with none of the listed flags is shown as eight hex digits, which together with "0x"
  // and the terminator fit the buffer.
  snprintf(hex, sizeof hex, "0x%08lx", static_cast<unsigned long>(status));
  return std::string("certificate chain not trusted (") + hex + ")";
}

}  // namespace platform::windows
