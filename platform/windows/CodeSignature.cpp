#include "platform/CodeSignature.h"

#include <windows.h>
#include <wincrypt.h>
#include <softpub.h>
#include <wintrust.h>

#include <bcrypt.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <string_view>
#include <vector>

#include "platform/AuthenticodeLayout.h"
#include "platform/windows/Certificates.h"
#include "platform/windows/SignedData.h"
#include "platform/windows/Utf16.h"

namespace platform {

namespace {

using namespace windows;  // certificate stores, chains and the DER of signatures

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

// Verdicts on the signer's chain that the chain check below makes again:
// with roots of its own the caller trusts what the system does not, and a
// time stamp that Wine does not read moves the time of the check.
bool isRecheckedVerdict(LONG code, const std::string& caFile) {
  return code == CERT_E_EXPIRED || (!caFile.empty() && (code == CERT_E_UNTRUSTEDROOT || code == CERT_E_CHAINING));
}

// WinVerifyTrust's state, closed with it.
class Trust {
 public:
  // The file is read through `file`, which the layout check read too.
  Trust(const std::wstring& path, HANDLE file) {
    file_.cbStruct = sizeof(file_);
    file_.pcwszFilePath = path.c_str();
    file_.hFile = file;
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

// A certificate without the extension would allow every use; a signer has
// to say so explicitly.
bool allowsUsage(const CERT_CONTEXT* cert, std::string_view usageOid) {
  DWORD size = 0;
  if (!CertGetEnhancedKeyUsage(cert, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, nullptr, &size)) return false;
  std::vector<BYTE> buffer(size);
  auto* usage = reinterpret_cast<CERT_ENHKEY_USAGE*>(buffer.data());
  if (!CertGetEnhancedKeyUsage(cert, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, usage, &size)) return false;
  for (DWORD i = 0; i < usage->cUsageIdentifier; ++i)
    if (std::string_view(usage->rgpszUsageIdentifier[i]) == usageOid) return true;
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

// The digests both platforms accept, so that a file gets one verdict.
const wchar_t* hashAlgorithm(std::string_view oid) {
  if (oid == szOID_OIWSEC_sha1) return BCRYPT_SHA1_ALGORITHM;
  if (oid == szOID_NIST_sha256) return BCRYPT_SHA256_ALGORITHM;
  if (oid == szOID_NIST_sha384) return BCRYPT_SHA384_ALGORITHM;
  if (oid == szOID_NIST_sha512) return BCRYPT_SHA512_ALGORITHM;
  return nullptr;
}

// SignedData's list of digest algorithms, which WinVerifyTrust does not
// look at: each must be one of those above, as the other platform requires.
bool listedDigestsSupported(const SignedData& message) {
  DerReader list(message.digestAlgorithms);
  if (list.atEnd()) return false;
  while (!list.atEnd()) {
    const auto entry = list.next(kDerSequence);
    const auto oid = entry ? algorithmOid(*entry) : std::nullopt;
    if (!oid || !hashAlgorithm(*oid)) return false;
  }
  return true;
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

bool sameBytes(const std::vector<BYTE>& a, const BYTE* b, size_t length) {
  return a.size() == length && std::equal(a.begin(), a.end(), b);
}

// Whether the signer's signed attributes hold the digest of `content` as
// their messageDigest.
bool signedDigestMatches(const SignerInfo& signer, const BYTE* content, size_t length) {
  const wchar_t* algorithm = hashAlgorithm(signer.digestAlgorithm);
  if (!algorithm || !signer.signedAttributes) return false;
  bool malformed = false;
  const auto value = attributeValue(*signer.signedAttributes, szOID_PKCS_9_MESSAGE_DIGEST, malformed);
  const auto digest = hash(algorithm, content, length);
  return value && value->tag == kDerOctetString && digest && sameBytes(*digest, value->value, value->length);
}

// The signed content: SpcIndirectDataContent ::= SEQUENCE { data, messageDigest DigestInfo }.
std::optional<Der> indirectData(const SignedData& message) {
  if (!message.content) return std::nullopt;
  DerReader wrapper(*message.content);
  const auto content = wrapper.next(kDerSequence);
  if (!content || !wrapper.atEnd()) return std::nullopt;
  return content;
}

// The algorithm of the file's digest, which WinVerifyTrust takes as it
// comes (Wine even MD5): one of those above, as on the other platform.
bool imageDigestSupported(const SignedData& message) {
  const auto content = indirectData(message);
  if (!content) return false;
  DerReader fields(*content);
  const auto digestInfo = fields.next(kDerSequence) ? fields.next(kDerSequence) : std::nullopt;
  DerReader digestFields = digestInfo ? DerReader(*digestInfo) : DerReader(nullptr, 0);
  const auto algorithm = digestFields.next(kDerSequence);
  const auto oid = algorithm ? algorithmOid(*algorithm) : std::nullopt;
  return oid && hashAlgorithm(*oid);
}

// The signer signs its attributes, and the attributes hold the digest of the
// signed content, which in turn holds the file's digest. Windows compares
// that middle link; Wine does not, so a file whose content was rewritten to
// match altered code would pass. Compared here for both.
bool signedAttributesCoverContent(const SignedData& message) {
  // The digest covers the content's value, without its SEQUENCE header.
  const auto content = indirectData(message);
  return content && signedDigestMatches(message.signers.front(), content->value, content->length);
}

struct CertFree {
  void operator()(const CERT_CONTEXT* cert) const { CertFreeCertificateContext(cert); }
};
using Cert = std::unique_ptr<const CERT_CONTEXT, CertFree>;

// The certificate that `signer` names by issuer and serial number, among `store`'s.
Cert signerCertificate(HCERTSTORE store, const SignerInfo& signer) {
  DerReader fields(signer.issuerAndSerial);
  const auto issuer = fields.next(kDerSequence);
  const auto serial = fields.next(kDerInteger);
  if (!issuer || !serial) return nullptr;
  // CryptoAPI keeps serial numbers least significant byte first.
  std::vector<BYTE> littleEndian(serial->value, serial->value + serial->length);
  std::reverse(littleEndian.begin(), littleEndian.end());
  CRYPT_INTEGER_BLOB wanted{static_cast<DWORD>(littleEndian.size()), littleEndian.data()};
  const CERT_CONTEXT* cert = nullptr;
  while ((cert = CertEnumCertificatesInStore(store, cert))) {
    const CERT_NAME_BLOB& name = cert->pCertInfo->Issuer;
    if (name.cbData == issuer->total && std::equal(issuer->start, issuer->start + issuer->total, name.pbData) &&
        CertCompareIntegerBlob(&cert->pCertInfo->SerialNumber, &wanted))
      return Cert(cert);
  }
  return nullptr;
}

// Whether the signer's RSA signature over its signed attributes (encoded as
// the SET they are) verifies with the certificate's key.
bool signatureVerifies(const SignerInfo& signer, const CERT_CONTEXT* cert) {
  static constexpr std::string_view kRsaAlgorithms[] = {szOID_RSA_RSA, szOID_RSA_SHA1RSA, szOID_RSA_SHA256RSA,
                                                        szOID_RSA_SHA384RSA, szOID_RSA_SHA512RSA};
  if (std::find(std::begin(kRsaAlgorithms), std::end(kRsaAlgorithms), signer.signatureAlgorithm) ==
      std::end(kRsaAlgorithms))
    return false;
  const wchar_t* algorithm = hashAlgorithm(signer.digestAlgorithm);
  if (!algorithm || !signer.signedAttributes) return false;
  std::vector<BYTE> attributes(signer.signedAttributes->start,
                               signer.signedAttributes->start + signer.signedAttributes->total);
  attributes[0] = kDerSet;
  const auto digest = hash(algorithm, attributes.data(), attributes.size());
  BCRYPT_KEY_HANDLE key = nullptr;
  if (!digest || !CryptImportPublicKeyInfoEx2(X509_ASN_ENCODING, &cert->pCertInfo->SubjectPublicKeyInfo, 0,
                                              nullptr, &key))
    return false;
  BCRYPT_PKCS1_PADDING_INFO padding{algorithm};
  const NTSTATUS status = BCryptVerifySignature(key, &padding, const_cast<PUCHAR>(digest->data()),
                                                static_cast<ULONG>(digest->size()),
                                                const_cast<PUCHAR>(signer.signature.value),
                                                static_cast<ULONG>(signer.signature.length), BCRYPT_PAD_PKCS1);
  BCryptDestroyKey(key);
  return status == 0;
}

// ---- Time stamps ----
//
// A time stamp is an authority's signature over the signer's signature, with
// the time it saw it: the signer's chain is checked at that time, so that a
// program stays valid after its signer's certificate has expired. Windows
// reads both kinds, an RFC 3161 token and the older Authenticode
// counter-signature, among the signer's unsigned attributes; Wine reads only
// the older kind and takes its time without checking its signature. So both
// are checked here, as on the other platform, and the time they give is the
// time of the signer's chain check.

struct TimeStamp {
  std::optional<FILETIME> at;  // none: no time stamp, the chain is checked now
  std::optional<std::string> failure;
};

TimeStamp stampFailure(std::string reason) { return {std::nullopt, "time stamp: " + std::move(reason)}; }

// The authority's certificate: trusted at the time it gives for time stamping.
std::optional<std::string> authorityFailure(const CERT_CONTEXT* cert, HCERTSTORE extra, HCERTCHAINENGINE engine,
                                            const FILETIME& at) {
  if (windows::chainFailure(cert, extra, engine, szOID_PKIX_KP_TIMESTAMP_SIGNING, nullptr, &at))
    return "its authority is not trusted";
  if (!allowsUsage(cert, szOID_PKIX_KP_TIMESTAMP_SIGNING)) return "its authority may not time-stamp";
  return std::nullopt;
}

TimeStamp rfc3161Time(const Der& value, const Der& signature, HCERTCHAINENGINE engine) {
  const auto token = parseSignedContentInfo(value.start, value.total);
  if (!token || token->contentType != szOID_TIMESTAMP_TOKEN || token->signers.size() != 1 || !token->content)
    return stampFailure("malformed");
  DerReader wrapper(*token->content);
  const auto tstBytes = wrapper.next(kDerOctetString);
  const auto tst = tstBytes ? parseTstInfo(tstBytes->value, tstBytes->length) : std::nullopt;
  if (!tst) return stampFailure("malformed");

  CRYPT_DATA_BLOB blob{static_cast<DWORD>(value.total), const_cast<BYTE*>(value.start)};
  CertStore certs(CertOpenStore(CERT_STORE_PROV_PKCS7, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, 0, &blob));
  const SignerInfo& signer = token->signers.front();
  Cert authority = certs ? signerCertificate(certs.get(), signer) : nullptr;
  if (!authority) return stampFailure("its certificate is missing");
  if (auto failure = authorityFailure(authority.get(), certs.get(), engine, tst->at)) return stampFailure(*failure);
  const wchar_t* imprintAlgorithm = hashAlgorithm(tst->imprintAlgorithm);
  const auto imprint = imprintAlgorithm ? hash(imprintAlgorithm, signature.value, signature.length) : std::nullopt;
  if (!signedDigestMatches(signer, tstBytes->value, tstBytes->length) || !signatureVerifies(signer, authority.get()) ||
      !imprint || !sameBytes(*imprint, tst->imprint.value, tst->imprint.length))
    return stampFailure("does not verify");
  return {tst->at, std::nullopt};
}

TimeStamp counterSignatureTime(const Der& value, const Der& signature, HCERTSTORE sent, HCERTCHAINENGINE engine) {
  const auto counter = parseSignerInfo(value);
  if (!counter || !counter->signedAttributes) return stampFailure("malformed");
  bool malformed = false;
  const auto signingTime = attributeValue(*counter->signedAttributes, szOID_RSA_signingTime, malformed);
  const auto at = signingTime ? derTime(*signingTime) : std::nullopt;
  if (!at) return stampFailure("malformed");
  Cert authority = signerCertificate(sent, *counter);
  if (!authority) return stampFailure("its certificate is missing");
  if (!hashAlgorithm(counter->digestAlgorithm)) return stampFailure("unsupported digest algorithm");
  if (!signedDigestMatches(*counter, signature.value, signature.length)) return stampFailure("is not for this signature");
  if (!signatureVerifies(*counter, authority.get())) return stampFailure("does not verify");
  if (auto failure = authorityFailure(authority.get(), sent, engine, *at)) return stampFailure(*failure);
  return {at, std::nullopt};
}

// The time of the signer's time stamp, or no time when it has none. A time
// stamp that does not verify refuses the signature.
TimeStamp timeStamp(const SignerInfo& signer, HCERTSTORE sent, HCERTCHAINENGINE engine) {
  if (!signer.unsignedAttributes) return {};
  bool malformed = false;
  if (const auto token = attributeValue(*signer.unsignedAttributes, szOID_RFC3161_counterSign, malformed))
    return rfc3161Time(*token, signer.signature, engine);
  if (const auto counter = attributeValue(*signer.unsignedAttributes, szOID_RSA_counterSign, malformed))
    return counterSignatureTime(*counter, signer.signature, sent, engine);
  if (malformed) return stampFailure("malformed");
  return {};
}

// `signature`: the DER of the signature as the file holds it, which
// WinVerifyTrust read too.
SignatureVerdict checkSigner(CRYPT_PROVIDER_DATA* provider, const std::vector<BYTE>& signature,
                             const std::string& publisher, const std::string& caFile) {
  DWORD signers = 0, size = sizeof(signers);
  if (!provider || !provider->hMsg ||
      !CryptMsgGetParam(provider->hMsg, CMSG_SIGNER_COUNT_PARAM, 0, &signers, &size) || signers != 1)
    return refuse("not exactly one signer");
  const auto message = parseSignedContentInfo(signature.data(), signature.size());
  if (!message || message->signers.size() != 1) return refuse("malformed signature");
  if (!imageDigestSupported(*message)) return refuse("unsupported image digest algorithm");
  if (!listedDigestsSupported(*message)) return refuse("unsupported signature digest algorithm");
  if (!signedAttributesCoverContent(*message)) return refuse("signature does not verify");
  CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  CRYPT_PROVIDER_CERT* leaf = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
  if (!leaf || !leaf->pCert) return refuse("no signer certificate");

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
  const TimeStamp stamp = timeStamp(message->signers.front(), sent.get(), engine.get());
  if (stamp.failure) return refuse(*stamp.failure);

  // WinVerifyTrust leaves the chain to policy, which not every
  // implementation enforces: the chain is built again here, for code
  // signing, at the time of the time stamp that was checked above (the time
  // Windows verified at; Wine takes a counter-signature's time unchecked).
  windows::CertChain chain;
  if (auto failure = windows::chainFailure(leaf->pCert, sent.get(), engine.get(), szOID_PKIX_KP_CODE_SIGNING,
                                           &chain, stamp.at ? &*stamp.at : nullptr)) {
    if (chain && chain->TrustStatus.dwErrorStatus == CERT_TRUST_IS_NOT_VALID_FOR_USAGE)
      return refuse("signer certificate does not allow code signing");
    return refuse("signer chain: " + *failure);
  }
  if (!allowsUsage(leaf->pCert, szOID_PKIX_KP_CODE_SIGNING))
    return refuse("signer certificate does not allow code signing");
  if (!namesPublisher(leaf->pCert, publisher)) return refuse("signed by another publisher");
  return {true, "signature verified"};
}

// The program, open for reading and not for writing by others while it is
// checked: the layout check and WinVerifyTrust read the same bytes.
class Program {
 public:
  explicit Program(const std::wstring& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {
    LARGE_INTEGER size;
    if (handle_ != INVALID_HANDLE_VALUE && GetFileSizeEx(handle_, &size)) size_ = static_cast<uint64_t>(size.QuadPart);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return handle_; }
  uint64_t size() const { return size_; }

  ReadAt reader() const {
    return [this](uint64_t offset, void* out, uint64_t n) {
      if (offset > size_ || size_ - offset < n) return false;
      auto* to = static_cast<BYTE*>(out);
      while (n > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<uint64_t>(n, 1u << 20));
        if (!ReadFile(handle_, to, want, &got, &at) || got == 0) return false;
        to += got;
        offset += got;
        n -= got;
      }
      return true;
    };
  }

 private:
  HANDLE handle_;
  uint64_t size_ = 0;
};

}  // namespace

SignatureVerdict verifyCodeSignature(const std::string& path, const std::string& publisher,
                                     const std::string& caFile) {
  if (publisher.empty()) return refuse("no publisher configured");
  // A storage folder deep in a long profile passes 260 characters.
  const auto wide = toLongPath(path);
  if (!wide) return refuse("no such file");
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return refuse("no such file");
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return refuse("not a regular file");
  const Program program(*wide);
  if (!program.isOpen()) return refuse("cannot open the file");
  if (program.size() == 0) return refuse("empty file");

  // The layout first, by the parser the other platform uses: WinVerifyTrust
  // accepts a certificate table that holds more than the signature.
  if (!looksLikePe(program.reader())) return refuse("not signed");
  std::string reason;
  const auto layout = readAuthenticodeLayout(program.reader(), program.size(), reason);
  if (!layout) return refuse(reason);
  std::vector<BYTE> signature(static_cast<size_t>(layout->signatureLength));
  if (!program.reader()(layout->signatureOffset, signature.data(), signature.size()))
    return refuse("cannot read the file");

  // WinVerifyTrust reads the handle from its start.
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(program.handle(), start, nullptr, FILE_BEGIN)) return refuse("cannot read the file");
  Trust trust(*wide, program.handle());
  const LONG result = trust.result();
  if (result != ERROR_SUCCESS && !isRecheckedVerdict(result, caFile)) return refuse(trustFailure(result));
  return checkSigner(trust.provider(), signature, publisher, caFile);
}

}  // namespace platform
