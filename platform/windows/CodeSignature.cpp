#include "platform/CodeSignature.h"

#include <windows.h>
#include <wincrypt.h>
#include <softpub.h>
#include <wintrust.h>

#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <string_view>
#include <vector>

#include "platform/windows/Certificates.h"
#include "platform/windows/Utf16.h"

namespace platform {

namespace {

using windows::CertStore;
using windows::toUtf16;
using windows::toUtf8;

SignatureVerdict refuse(std::string reason) { return {false, std::move(reason)}; }

std::string hresultText(LONG code) {
  char hex[16];
  snprintf(hex, sizeof hex, "0x%08lx", static_cast<unsigned long>(code));
  return hex;
}

// WinVerifyTrust's verdicts in the words the other platform uses.
std::string trustFailure(LONG code) {
  switch (code) {
    case TRUST_E_NOSIGNATURE: return "not signed";
    case TRUST_E_SUBJECT_FORM_UNKNOWN: return "not a file of a signed kind";
    case TRUST_E_BAD_DIGEST: return "image digest does not match the signature";
    case TRUST_E_CERT_SIGNATURE:
    case CRYPT_E_HASH_VALUE:
    case NTE_BAD_SIGNATURE: return "signature does not verify";
    case CERT_E_EXPIRED: return "signer chain: certificate has expired";
    case CERT_E_CHAINING: return "signer chain: unable to get local issuer certificate";
    case CERT_E_UNTRUSTEDROOT: return "signer chain: self-signed certificate in certificate chain";
    case CERT_E_WRONG_USAGE: return "signer certificate does not allow code signing";
    case CERT_E_REVOKED: return "signer chain: certificate revoked";
    case TRUST_E_EXPLICIT_DISTRUST: return "signer chain: certificate rejected";
    default: return "signature check failed: " + hresultText(code);
  }
}

// With roots of its own the caller trusts what the system does not: the
// system's chain verdicts are left to the check against those roots.
bool isRootVerdict(LONG code) { return code == CERT_E_UNTRUSTEDROOT || code == CERT_E_CHAINING; }

// WinVerifyTrust's state, closed with it.
class Trust {
 public:
  explicit Trust(const std::wstring& path) {
    file_.cbStruct = sizeof(file_);
    file_.pcwszFilePath = path.c_str();
    data_.cbStruct = sizeof(data_);
    data_.dwUIChoice = WTD_UI_NONE;
    data_.fdwRevocationChecks = WTD_REVOKE_NONE;
    data_.dwUnionChoice = WTD_CHOICE_FILE;
    data_.pFile = &file_;
    data_.dwStateAction = WTD_STATEACTION_VERIFY;
    // No network: the check answers from what the file and the stores hold.
    data_.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    result_ = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data_);
  }
  Trust(const Trust&) = delete;
  Trust& operator=(const Trust&) = delete;
  ~Trust() {
    data_.dwStateAction = WTD_STATEACTION_CLOSE;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data_);
  }
  LONG result() const { return result_; }
  CRYPT_PROVIDER_DATA* provider() const {
    return data_.hWVTStateData ? WTHelperProvDataFromStateData(data_.hWVTStateData) : nullptr;
  }

 private:
  WINTRUST_FILE_INFO file_{};
  WINTRUST_DATA data_{};
  LONG result_ = 0;
};

bool allowsCodeSigning(const CERT_CONTEXT* cert) {
  // A certificate without the extension would allow every use; a code
  // signer has to say so explicitly.
  DWORD size = 0;
  if (!CertGetEnhancedKeyUsage(cert, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, nullptr, &size)) return false;
  std::vector<BYTE> buffer(size);
  auto* usage = reinterpret_cast<CERT_ENHKEY_USAGE*>(buffer.data());
  if (!CertGetEnhancedKeyUsage(cert, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, usage, &size)) return false;
  for (DWORD i = 0; i < usage->cUsageIdentifier; ++i)
    if (std::string_view(usage->rgpszUsageIdentifier[i]) == szOID_PKIX_KP_CODE_SIGNING) return true;
  return false;
}

bool namesPublisher(const CERT_CONTEXT* cert, const std::string& publisher) {
  CERT_NAME_INFO* name = nullptr;
  DWORD size = 0;
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_UNICODE_NAME, cert->pCertInfo->Subject.pbData,
                           cert->pCertInfo->Subject.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &name, &size))
    return false;
  bool found = false;
  for (DWORD i = 0; i < name->cRDN && !found; ++i) {
    const CERT_RDN& rdn = name->rgRDN[i];
    for (DWORD j = 0; j < rdn.cRDNAttr && !found; ++j) {
      const CERT_RDN_ATTR& attr = rdn.rgRDNAttr[j];
      const std::string_view oid(attr.pszObjId);
      if (oid != szOID_ORGANIZATION_NAME && oid != szOID_COMMON_NAME) continue;
      std::wstring_view value(reinterpret_cast<const wchar_t*>(attr.Value.pbData),
                              attr.Value.cbData / sizeof(wchar_t));
      // Wine counts the terminating NUL, Windows does not.
      while (!value.empty() && value.back() == L'\0') value.remove_suffix(1);
      found = toUtf8(value) == publisher;
    }
  }
  LocalFree(name);
  return found;
}

std::vector<BYTE> messageParam(HCRYPTMSG msg, DWORD type) {
  DWORD size = 0;
  if (!CryptMsgGetParam(msg, type, 0, nullptr, &size)) return {};
  std::vector<BYTE> bytes(size);
  if (!CryptMsgGetParam(msg, type, 0, bytes.data(), &size)) return {};
  bytes.resize(size);
  return bytes;
}

// The value of a DER SEQUENCE, without its tag and length: what the
// Authenticode signature's message digest covers.
std::optional<std::pair<const BYTE*, size_t>> sequenceValue(const std::vector<BYTE>& der) {
  if (der.size() < 2 || der[0] != 0x30) return std::nullopt;
  size_t header = 2, length = der[1];
  if (length & 0x80) {
    const size_t bytes = length & 0x7f;
    if (bytes == 0 || bytes > 4 || der.size() < 2 + bytes) return std::nullopt;
    length = 0;
    for (size_t i = 0; i < bytes; ++i) length = (length << 8) | der[2 + i];
    header += bytes;
  }
  if (der.size() - header != length) return std::nullopt;
  return std::pair<const BYTE*, size_t>{der.data() + header, length};
}

const wchar_t* hashAlgorithm(std::string_view oid) {
  if (oid == szOID_OIWSEC_sha1) return BCRYPT_SHA1_ALGORITHM;
  if (oid == szOID_NIST_sha256) return BCRYPT_SHA256_ALGORITHM;
  if (oid == szOID_NIST_sha384) return BCRYPT_SHA384_ALGORITHM;
  if (oid == szOID_NIST_sha512) return BCRYPT_SHA512_ALGORITHM;
  return nullptr;
}

std::optional<std::vector<BYTE>> hash(const wchar_t* algorithm, const BYTE* data, size_t size) {
  BCRYPT_ALG_HANDLE provider = nullptr;
  if (BCryptOpenAlgorithmProvider(&provider, algorithm, nullptr, 0) != 0) return std::nullopt;
  std::optional<std::vector<BYTE>> result;
  DWORD length = 0, got = 0;
  BCRYPT_HASH_HANDLE h = nullptr;
  if (BCryptGetProperty(provider, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&length), sizeof(length), &got,
                        0) == 0 &&
      BCryptCreateHash(provider, &h, nullptr, 0, nullptr, 0, 0) == 0) {
    std::vector<BYTE> digest(length);
    if (BCryptHashData(h, const_cast<PUCHAR>(data), static_cast<ULONG>(size), 0) == 0 &&
        BCryptFinishHash(h, digest.data(), length, 0) == 0)
      result = std::move(digest);
    BCryptDestroyHash(h);
  }
  BCryptCloseAlgorithmProvider(provider, 0);
  return result;
}

// The signer signs its attributes, and the attributes hold the digest of the
// signed content, which in turn holds the file's digest. Windows compares
// that middle link; Wine does not, so a file whose content was rewritten to
// match altered code would pass. Compared here for both.
bool signedAttributesCoverContent(HCRYPTMSG msg) {
  const std::vector<BYTE> signerBytes = messageParam(msg, CMSG_SIGNER_INFO_PARAM);
  const std::vector<BYTE> content = messageParam(msg, CMSG_CONTENT_PARAM);
  if (signerBytes.empty()) return false;
  const auto* signer = reinterpret_cast<const CMSG_SIGNER_INFO*>(signerBytes.data());
  const wchar_t* algorithm = hashAlgorithm(signer->HashAlgorithm.pszObjId);
  const auto value = sequenceValue(content);
  if (!algorithm || !value) return false;
  const auto digest = hash(algorithm, value->first, value->second);
  if (!digest) return false;
  for (DWORD i = 0; i < signer->AuthAttrs.cAttr; ++i) {
    const CRYPT_ATTRIBUTE& attr = signer->AuthAttrs.rgAttr[i];
    if (std::string_view(attr.pszObjId) != szOID_PKCS_9_MESSAGE_DIGEST || attr.cValue != 1) continue;
    CRYPT_DATA_BLOB* signedDigest = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_OCTET_STRING, attr.rgValue[0].pbData,
                             attr.rgValue[0].cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &signedDigest, &size))
      return false;
    const bool same = signedDigest->cbData == digest->size() &&
                      std::equal(digest->begin(), digest->end(), signedDigest->pbData);
    LocalFree(signedDigest);
    return same;
  }
  return false;
}

SignatureVerdict checkSigner(CRYPT_PROVIDER_DATA* provider, const std::string& publisher,
                             const std::string& caFile) {
  DWORD signers = 0, size = sizeof(signers);
  if (!provider || !provider->hMsg ||
      !CryptMsgGetParam(provider->hMsg, CMSG_SIGNER_COUNT_PARAM, 0, &signers, &size) || signers != 1)
    return refuse("not exactly one signer");
  if (!signedAttributesCoverContent(provider->hMsg)) return refuse("signature does not verify");
  CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  CRYPT_PROVIDER_CERT* leaf = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
  if (!leaf || !leaf->pCert) return refuse("no signer certificate");

  // WinVerifyTrust leaves the chain to policy, which not every
  // implementation enforces: the chain is built again here, for code signing.
  CertStore sent(CertOpenStore(CERT_STORE_PROV_MSG, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, 0,
                               provider->hMsg));
  windows::ChainEngine engine;
  CertStore roots;
  if (!caFile.empty()) {
    std::string error;
    roots = windows::loadPemBundle(caFile, error);
    if (!roots) return refuse("cannot load the trusted roots: " + error);
    engine = windows::exclusiveRootEngine(roots.get(), error);
    if (!engine) return refuse(error);
  }
  windows::CertChain chain;
  if (auto failure = windows::chainFailure(leaf->pCert, sent.get(), engine.get(),
                                           szOID_PKIX_KP_CODE_SIGNING, &chain)) {
    if (chain && chain->TrustStatus.dwErrorStatus == CERT_TRUST_IS_NOT_VALID_FOR_USAGE)
      return refuse("signer certificate does not allow code signing");
    return refuse("signer chain: " + *failure);
  }
  if (!allowsCodeSigning(leaf->pCert)) return refuse("signer certificate does not allow code signing");
  if (!namesPublisher(leaf->pCert, publisher)) return refuse("signed by another publisher");
  return {true, "signature verified"};
}

}  // namespace

SignatureVerdict verifyCodeSignature(const std::string& path, const std::string& publisher,
                                     const std::string& caFile) {
  if (publisher.empty()) return refuse("no publisher configured");
  const auto wide = toUtf16(path);
  if (!wide) return refuse("no such file");
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return refuse("no such file");
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return refuse("not a regular file");

  Trust trust(*wide);
  const LONG result = trust.result();
  if (result != ERROR_SUCCESS && !(isRootVerdict(result) && !caFile.empty())) return refuse(trustFailure(result));
  return checkSigner(trust.provider(), publisher, caFile);
}

}  // namespace platform
