#include "platform/CodeSignature.h"

#include "platform/AuthenticodeLayout.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/ts.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

namespace {

using Bytes = std::vector<unsigned char>;

template <auto fn>
struct Free {
  template <class T>
  void operator()(T* p) const { fn(p); }
};
using BioPtr = std::unique_ptr<BIO, Free<BIO_free>>;
using Pkcs7Ptr = std::unique_ptr<PKCS7, Free<PKCS7_free>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Free<CMS_ContentInfo_free>>;
using X509SigPtr = std::unique_ptr<X509_SIG, Free<X509_SIG_free>>;
using ObjectPtr = std::unique_ptr<ASN1_OBJECT, Free<ASN1_OBJECT_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Free<X509_STORE_free>>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, Free<X509_STORE_CTX_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Free<EVP_MD_CTX_free>>;
void freeCertStack(STACK_OF(X509) * s) { sk_X509_pop_free(s, X509_free); }
void freeBytes(unsigned char* p) { OPENSSL_free(p); }
void freeStackOnly(STACK_OF(X509) * s) { sk_X509_free(s); }
using CertStackPtr = std::unique_ptr<STACK_OF(X509), Free<freeCertStack>>;
using BorrowedCertStackPtr = std::unique_ptr<STACK_OF(X509), Free<freeStackOnly>>;

// OpenSSL leaves its reasons on a thread-local queue; a verdict is the only
// output, so nothing may linger for the next caller to trip over.
struct ErrorQueueGuard {
  ~ErrorQueueGuard() { ERR_clear_error(); }
};

SignatureVerdict refuse(std::string reason) { return {false, std::move(reason)}; }

// A program read only where the check needs it: its headers and its
// signature whole, its signed bytes streamed through the digest. A game of
// any size is checked in the same small memory.
class Program {
public:
  static std::unique_ptr<Program> open(const std::string& path, std::string& reason) {
    // Not blocking, so that a FIFO in the program's place is refused below
    // rather than waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      reason = errno == ENOENT || errno == ENOTDIR ? "no such file" : "cannot open the file";
      return nullptr;
    }
    std::unique_ptr<Program> program(new Program(fd));
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      reason = "cannot read the file";
      return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
      reason = "not a regular file";
      return nullptr;
    }
    program->size_ = static_cast<uint64_t>(st.st_size);
    return program;
  }
  ~Program() { ::close(fd_); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  uint64_t size() const { return size_; }

  // Exactly n bytes at offset, or false (outside the file, or cut short).
  bool read(uint64_t offset, void* out, uint64_t n) const {
    if (offset > size_ || size_ - offset < n) return false;
    auto* to = static_cast<unsigned char*>(out);
    while (n > 0) {
      const ssize_t got = ::pread(fd_, to, static_cast<size_t>(std::min<uint64_t>(n, kPiece)),
                                  static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      to += got;
      offset += static_cast<uint64_t>(got);
      n -= static_cast<uint64_t>(got);
    }
    return true;
  }

  std::optional<Bytes> bytes(uint64_t offset, uint64_t n) const {
    if (offset > size_ || size_ - offset < n) return std::nullopt;
    Bytes out(static_cast<size_t>(n));
    if (!read(offset, out.data(), n)) return std::nullopt;
    return out;
  }

  // Feeds [offset, offset + n) to the digest, one piece at a time.
  bool digest(EVP_MD_CTX* ctx, uint64_t offset, uint64_t n, Bytes& piece) const {
    if (piece.size() < std::min(n, kPiece)) piece.resize(static_cast<size_t>(std::min(n, kPiece)));
    while (n > 0) {
      const uint64_t take = std::min<uint64_t>(n, kPiece);
      if (!read(offset, piece.data(), take) || EVP_DigestUpdate(ctx, piece.data(), static_cast<size_t>(take)) != 1)
        return false;
      offset += take;
      n -= take;
    }
    return true;
  }

  static constexpr uint64_t kPiece = uint64_t{1} << 20;

private:
  explicit Program(int fd) : fd_(fd) {}
  int fd_;
  uint64_t size_ = 0;
};

// The signed content of an appended signature as a source the CMS check
// reads to its end: bytes [0, end) of the program, a piece at a time.
struct ContentRange {
  const Program* program;
  uint64_t at, end;
  Bytes piece;
  size_t piecePos = 0;
};

int readContentRange(BIO* bio, char* out, int n) {
  auto* range = static_cast<ContentRange*>(BIO_get_data(bio));
  if (n <= 0) return 0;
  if (range->piecePos == range->piece.size()) {
    const uint64_t take = std::min<uint64_t>(range->end - range->at, Program::kPiece);
    if (take == 0) return 0;
    range->piece.resize(static_cast<size_t>(take));
    if (!range->program->read(range->at, range->piece.data(), take)) return -1;
    range->at += take;
    range->piecePos = 0;
  }
  const size_t give = std::min(static_cast<size_t>(n), range->piece.size() - range->piecePos);
  std::memcpy(out, range->piece.data() + range->piecePos, give);
  range->piecePos += give;
  return static_cast<int>(give);
}

long controlContentRange(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

BioPtr contentRangeBio(ContentRange& range) {
  static const std::unique_ptr<BIO_METHOD, Free<BIO_meth_free>> method([] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "program content");
    if (m && (BIO_meth_set_read(m, readContentRange) != 1 || BIO_meth_set_ctrl(m, controlContentRange) != 1)) {
      BIO_meth_free(m);
      m = nullptr;
    }
    return m;
  }());
  if (!method) return nullptr;
  BioPtr bio(BIO_new(method.get()));
  if (!bio) return nullptr;
  BIO_set_data(bio.get(), &range);
  BIO_set_init(bio.get(), 1);
  return bio;
}

// ---- Signer checks shared by both layouts ----

// The roots of `caFile` (empty: the system's) in a store whose checks run
// at `when` (nothing: now).
StorePtr trustedRoots(const std::string& caFile, std::optional<time_t> when) {
  StorePtr store(X509_STORE_new());
  if (!store) return nullptr;
  const int loaded = caFile.empty() ? X509_STORE_set_default_paths(store.get())
                                    : X509_STORE_load_file(store.get(), caFile.c_str());
  if (loaded != 1) return nullptr;
  if (when) X509_VERIFY_PARAM_set_time(X509_STORE_get0_param(store.get()), *when);
  return store;
}

// `what` names the certificate in the reason: "signer" or "time stamp".
std::optional<std::string> checkChain(X509* cert, STACK_OF(X509) * untrusted, const std::string& caFile,
                                      std::optional<time_t> when, const std::string& what) {
  StorePtr store = trustedRoots(caFile, when);
  if (!store) return "cannot load the trusted roots";
  StoreCtxPtr ctx(X509_STORE_CTX_new());
  if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), cert, untrusted) != 1)
    return "cannot set up the chain check";
  if (X509_verify_cert(ctx.get()) != 1)
    return what + " chain: " + X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx.get()));
  return std::nullopt;
}

// A certificate without the extension would allow every use; a signer has
// to say so explicitly.
bool allowsCodeSigning(X509* cert) {
  return (X509_get_extension_flags(cert) & EXFLAG_XKUSAGE) &&
         (X509_get_extended_key_usage(cert) & XKU_CODE_SIGN);
}
bool allowsTimeStamping(X509* cert) {
  return (X509_get_extension_flags(cert) & EXFLAG_XKUSAGE) &&
         (X509_get_extended_key_usage(cert) & XKU_TIMESTAMP);
}

bool namesPublisher(X509* cert, const std::string& publisher) {
  const X509_NAME* subject = X509_get_subject_name(cert);
  for (int i = 0; i < X509_NAME_entry_count(subject); ++i) {
    X509_NAME_ENTRY* entry = X509_NAME_get_entry(subject, i);
    const int nid = OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry));
    if (nid != NID_organizationName && nid != NID_commonName) continue;
    unsigned char* utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
    const bool same = n >= 0 && std::string(reinterpret_cast<char*>(utf8), n) == publisher;
    OPENSSL_free(utf8);
    if (same) return true;
  }
  return false;
}

// `when`: the time of a verified time stamp, at which the chain is checked.
SignatureVerdict checkSigner(STACK_OF(X509) * signers, STACK_OF(X509) * certs, const std::string& publisher,
                             const std::string& caFile, std::optional<time_t> when = std::nullopt) {
  if (!signers || sk_X509_num(signers) != 1) return refuse("not exactly one signer");
  X509* signer = sk_X509_value(signers, 0);
  if (auto failure = checkChain(signer, certs, caFile, when, "signer")) return refuse(*failure);
  if (!allowsCodeSigning(signer)) return refuse("signer certificate does not allow code signing");
  if (!namesPublisher(signer, publisher)) return refuse("signed by another publisher");
  return {true, "signature verified"};
}

// ---- Authenticode (PE) ----

constexpr const char* kSpcIndirectDataOid = "1.3.6.1.4.1.311.2.1.4";
constexpr const char* kSpcPeImageDataOid = "1.3.6.1.4.1.311.2.1.15";

ReadAt readerOf(const Program& file) {
  return [&file](uint64_t offset, void* out, uint64_t n) { return file.read(offset, out, n); };
}

std::optional<Bytes> peImageDigest(const Program& b, const AuthenticodeLayout& pe, const EVP_MD* md) {
  MdCtxPtr ctx(EVP_MD_CTX_new());
  Bytes piece;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 || !b.digest(ctx.get(), 0, pe.checksumOffset, piece) ||
      !b.digest(ctx.get(), pe.checksumOffset + 4, pe.certEntryOffset - (pe.checksumOffset + 4), piece) ||
      !b.digest(ctx.get(), pe.certEntryOffset + 8, pe.tableOffset - (pe.certEntryOffset + 8), piece))
    return std::nullopt;
  Bytes digest(EVP_MAX_MD_SIZE);
  unsigned int n = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &n) != 1) return std::nullopt;
  digest.resize(n);
  return digest;
}

// Reads one DER header at [*p, end): returns its content length, or -1.
long derHeader(const unsigned char** p, const unsigned char* end, int expectedTag) {
  long length = 0;
  int tag = 0, cls = 0;
  const int r = ASN1_get_object(p, &length, &tag, &cls, end - *p);
  if ((r & 0x80) || r != V_ASN1_CONSTRUCTED || tag != expectedTag || cls != V_ASN1_UNIVERSAL)
    return -1;
  return length;
}

struct IndirectData {
  const unsigned char* content = nullptr;  // the SEQUENCE's value, which is what is signed
  long contentLength = 0;
  int digestNid = NID_undef;
  Bytes digest;
};

// SpcIndirectDataContent ::= SEQUENCE { data SpcAttributeTypeAndOptionalValue,
//                                       messageDigest DigestInfo }
std::optional<IndirectData> indirectData(PKCS7* p7, std::string& reason) {
  reason = "signature holds no Authenticode content";
  PKCS7* contents = p7->d.sign->contents;
  ObjectPtr indirectOid(OBJ_txt2obj(kSpcIndirectDataOid, 1));
  if (!contents || !contents->type || !indirectOid || OBJ_cmp(contents->type, indirectOid.get()) != 0)
    return std::nullopt;
  ASN1_TYPE* other = contents->d.other;
  if (!other || other->type != V_ASN1_SEQUENCE || !other->value.sequence) return std::nullopt;
  const unsigned char* p = other->value.sequence->data;
  const unsigned char* end = p + other->value.sequence->length;
  const long outer = derHeader(&p, end, V_ASN1_SEQUENCE);
  if (outer < 0 || outer != end - p) return std::nullopt;
  IndirectData result;
  result.content = p;
  result.contentLength = outer;

  const unsigned char* attribute = p;
  const long attributeLength = derHeader(&attribute, end, V_ASN1_SEQUENCE);
  if (attributeLength < 0) return std::nullopt;
  const unsigned char* attributeEnd = attribute + attributeLength;
  const unsigned char* q = attribute;
  ObjectPtr dataType(d2i_ASN1_OBJECT(nullptr, &q, attributeEnd - attribute));
  ObjectPtr peImageOid(OBJ_txt2obj(kSpcPeImageDataOid, 1));
  if (!dataType || !peImageOid || OBJ_cmp(dataType.get(), peImageOid.get()) != 0) return std::nullopt;

  q = attributeEnd;
  X509SigPtr digestInfo(d2i_X509_SIG(nullptr, &q, end - attributeEnd));
  if (!digestInfo || q != end) return std::nullopt;
  const X509_ALGOR* algorithm = nullptr;
  const ASN1_OCTET_STRING* digest = nullptr;
  X509_SIG_get0(digestInfo.get(), &algorithm, &digest);
  const ASN1_OBJECT* algorithmOid = nullptr;
  X509_ALGOR_get0(&algorithmOid, nullptr, nullptr, algorithm);
  result.digestNid = OBJ_obj2nid(algorithmOid);
  result.digest.assign(ASN1_STRING_get0_data(digest),
                       ASN1_STRING_get0_data(digest) + ASN1_STRING_length(digest));
  return result;
}

bool isSupportedDigest(int nid) {
  return nid == NID_sha1 || nid == NID_sha256 || nid == NID_sha384 || nid == NID_sha512;
}

// ---- Time stamps ----
//
// A time stamp is an authority's signature over the signer's signature, with
// the time it saw it: the signer's chain is checked at that time, so that
// a program stays valid after its signer's certificate has expired. Two
// kinds sit among the signer's unsigned attributes: an RFC 3161 token and
// the older Authenticode counter-signature.

constexpr const char* kRfc3161TimeStampOid = "1.3.6.1.4.1.311.3.3.1";

struct TimeStamp {
  std::optional<time_t> at;     // none: no time stamp, the chain is checked now
  std::optional<std::string> failure;
};

TimeStamp stampFailure(std::string reason) { return {std::nullopt, "time stamp: " + std::move(reason)}; }

std::optional<time_t> secondsOf(const ASN1_TIME* time) {
  struct tm tm {};
  if (!time || ASN1_TIME_to_tm(time, &tm) != 1) return std::nullopt;
  return timegm(&tm);
}

// The value of the signer's first unsigned attribute of this type, which
// must be a SEQUENCE; null when there is none.
const ASN1_STRING* unsignedAttribute(PKCS7_SIGNER_INFO* signer, const ASN1_OBJECT* type, bool& malformed) {
  for (int i = 0; i < X509at_get_attr_count(signer->unauth_attr); ++i) {
    X509_ATTRIBUTE* attribute = X509at_get_attr(signer->unauth_attr, i);
    if (OBJ_cmp(X509_ATTRIBUTE_get0_object(attribute), type) != 0) continue;
    const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(attribute, 0);
    if (X509_ATTRIBUTE_count(attribute) != 1 || !value || value->type != V_ASN1_SEQUENCE) {
      malformed = true;
      return nullptr;
    }
    return value->value.sequence;
  }
  return nullptr;
}

// An RFC 3161 token over the signer's signature value.
TimeStamp rfc3161Time(const ASN1_STRING* value, const ASN1_OCTET_STRING* signature, const std::string& caFile) {
  const unsigned char* p = ASN1_STRING_get0_data(value);
  Pkcs7Ptr token(d2i_PKCS7(nullptr, &p, ASN1_STRING_length(value)));
  if (!token || !PKCS7_type_is_signed(token.get())) return stampFailure("malformed");
  std::unique_ptr<TS_TST_INFO, Free<TS_TST_INFO_free>> info(PKCS7_to_TS_TST_INFO(token.get()));
  if (!info) return stampFailure("malformed");
  const auto at = secondsOf(TS_TST_INFO_get_time(info.get()));
  if (!at) return stampFailure("malformed");
  // The authority's chain is checked at the time it gives, as Windows does:
  // its certificate may have expired since. The context owns what it is given.
  std::unique_ptr<TS_VERIFY_CTX, Free<TS_VERIFY_CTX_free>> ctx(TS_VERIFY_CTX_new());
  StorePtr store = trustedRoots(caFile, at);
  BioPtr data(BIO_new_mem_buf(ASN1_STRING_get0_data(signature), ASN1_STRING_length(signature)));
  if (!ctx || !store || !data) return stampFailure("cannot set up the check");
  TS_VERIFY_CTX_set_store(ctx.get(), store.release());
  TS_VERIFY_CTX_set_data(ctx.get(), data.release());
  TS_VERIFY_CTX_set_flags(ctx.get(), TS_VFY_VERSION | TS_VFY_SIGNATURE | TS_VFY_DATA);
  if (TS_RESP_verify_token(ctx.get(), token.get()) != 1) {
    bool untrusted = false;
    for (unsigned long error; (error = ERR_get_error()) != 0;)
      untrusted = untrusted || (ERR_GET_LIB(error) == ERR_LIB_TS && ERR_GET_REASON(error) == TS_R_CERTIFICATE_VERIFY_ERROR);
    return stampFailure(untrusted ? "its authority is not trusted" : "does not verify");
  }
  return {at, std::nullopt};
}

// An Authenticode counter-signature: a signer info whose signed attributes
// hold the digest of the signer's signature value and the signing time.
TimeStamp counterSignatureTime(const ASN1_STRING* value, PKCS7* p7, const ASN1_OCTET_STRING* signature,
                               const std::string& caFile) {
  const unsigned char* p = ASN1_STRING_get0_data(value);
  std::unique_ptr<PKCS7_SIGNER_INFO, Free<PKCS7_SIGNER_INFO_free>> counter(
      d2i_PKCS7_SIGNER_INFO(nullptr, &p, ASN1_STRING_length(value)));
  if (!counter || !counter->issuer_and_serial || !counter->digest_alg || !counter->auth_attr)
    return stampFailure("malformed");
  X509* authority = X509_find_by_issuer_and_serial(p7->d.sign->cert, counter->issuer_and_serial->issuer,
                                                   counter->issuer_and_serial->serial);
  if (!authority) return stampFailure("its certificate is missing");
  const int digestNid = OBJ_obj2nid(counter->digest_alg->algorithm);
  if (!isSupportedDigest(digestNid)) return stampFailure("unsupported digest algorithm");
  const EVP_MD* md = EVP_get_digestbynid(digestNid);

  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  const ASN1_OCTET_STRING* signedDigest = PKCS7_digest_from_attributes(counter->auth_attr);
  if (!md || EVP_Digest(ASN1_STRING_get0_data(signature), ASN1_STRING_length(signature), digest, &digestLength, md,
                        nullptr) != 1 ||
      !signedDigest || static_cast<unsigned int>(ASN1_STRING_length(signedDigest)) != digestLength ||
      CRYPTO_memcmp(ASN1_STRING_get0_data(signedDigest), digest, digestLength) != 0)
    return stampFailure("is not for this signature");

  // The signature covers the DER of the signed attributes as a SET.
  unsigned char* attributes = nullptr;
  const int attributesLength = ASN1_item_i2d(reinterpret_cast<ASN1_VALUE*>(counter->auth_attr), &attributes,
                                             ASN1_ITEM_rptr(PKCS7_ATTR_VERIFY));
  std::unique_ptr<unsigned char, Free<freeBytes>> ownedAttributes(attributes);
  MdCtxPtr verify(EVP_MD_CTX_new());
  if (attributesLength <= 0 || !verify ||
      EVP_DigestVerifyInit(verify.get(), nullptr, md, nullptr, X509_get0_pubkey(authority)) != 1 ||
      EVP_DigestVerify(verify.get(), counter->enc_digest->data, counter->enc_digest->length, attributes,
                       static_cast<size_t>(attributesLength)) != 1)
    return stampFailure("does not verify");

  const ASN1_TYPE* signingTime = PKCS7_get_signed_attribute(counter.get(), NID_pkcs9_signingTime);
  std::optional<time_t> at;
  if (signingTime && signingTime->type == V_ASN1_UTCTIME) at = secondsOf(signingTime->value.utctime);
  if (signingTime && signingTime->type == V_ASN1_GENERALIZEDTIME) at = secondsOf(signingTime->value.generalizedtime);
  if (!at) return stampFailure("malformed");
  if (checkChain(authority, p7->d.sign->cert, caFile, at, "time stamp")) return stampFailure("its authority is not trusted");
  if (!allowsTimeStamping(authority)) return stampFailure("its authority may not time-stamp");
  return {at, std::nullopt};
}

// The time of the signer's time stamp, or no time when it has none. A
// time stamp that does not verify refuses the signature.
TimeStamp timeStamp(PKCS7* p7, const std::string& caFile) {
  PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(p7), 0);
  if (!signer || !signer->enc_digest) return stampFailure("malformed");
  ObjectPtr rfc3161(OBJ_txt2obj(kRfc3161TimeStampOid, 1));
  if (!rfc3161) return stampFailure("cannot set up the check");
  bool malformed = false;
  if (const ASN1_STRING* token = unsignedAttribute(signer, rfc3161.get(), malformed))
    return rfc3161Time(token, signer->enc_digest, caFile);
  if (const ASN1_STRING* counter = unsignedAttribute(signer, OBJ_nid2obj(NID_pkcs9_countersignature), malformed))
    return counterSignatureTime(counter, p7, signer->enc_digest, caFile);
  if (malformed) return stampFailure("malformed");
  return {};
}

SignatureVerdict verifyAuthenticode(const Program& file, const std::string& publisher,
                                    const std::string& caFile) {
  std::string reason;
  const auto pe = readAuthenticodeLayout(readerOf(file), file.size(), reason);
  if (!pe) return refuse(reason);
  const auto signature = file.bytes(pe->signatureOffset, pe->signatureLength);
  if (!signature) return refuse("cannot read the file");
  const unsigned char* p = signature->data();
  Pkcs7Ptr p7(d2i_PKCS7(nullptr, &p, static_cast<long>(signature->size())));
  if (!p7 || p != signature->data() + signature->size() || !PKCS7_type_is_signed(p7.get()) || !p7->d.sign)
    return refuse("malformed signature");

  const auto indirect = indirectData(p7.get(), reason);
  if (!indirect) return refuse(reason);
  if (!isSupportedDigest(indirect->digestNid)) return refuse("unsupported image digest algorithm");
  // PKCS7_verify leaks its own copy of the content when it cannot set up a
  // listed digest, so such a signature is refused before it gets there.
  for (int i = 0; i < sk_X509_ALGOR_num(p7->d.sign->md_algs); ++i) {
    const ASN1_OBJECT* algorithm = nullptr;
    X509_ALGOR_get0(&algorithm, nullptr, nullptr, sk_X509_ALGOR_value(p7->d.sign->md_algs, i));
    if (!isSupportedDigest(OBJ_obj2nid(algorithm))) return refuse("unsupported signature digest algorithm");
  }
  const auto digest = peImageDigest(file, *pe, EVP_get_digestbynid(indirect->digestNid));
  if (!digest) return refuse("cannot compute the image digest");
  if (digest->size() != indirect->digest.size() ||
      CRYPTO_memcmp(digest->data(), indirect->digest.data(), digest->size()) != 0)
    return refuse("image digest does not match the signature");

  // The signed attributes' messageDigest covers the content's value, without
  // its SEQUENCE header; the chain is checked below with code-signing rules.
  BioPtr content(BIO_new_mem_buf(indirect->content, static_cast<int>(indirect->contentLength)));
  if (!content || PKCS7_verify(p7.get(), nullptr, nullptr, content.get(), nullptr,
                               PKCS7_NOVERIFY | PKCS7_BINARY) != 1)
    return refuse("signature does not verify");
  BorrowedCertStackPtr signers(PKCS7_get0_signers(p7.get(), nullptr, 0));
  if (!signers || sk_X509_num(signers.get()) != 1) return refuse("not exactly one signer");
  const TimeStamp stamp = timeStamp(p7.get(), caFile);
  if (stamp.failure) return refuse(*stamp.failure);
  return checkSigner(signers.get(), p7->d.sign->cert, publisher, caFile, stamp.at);
}

// ---- Appended CMS signature in the module-signature layout ----

constexpr char kModuleMagic[] = "~Module signature appended~\n";
constexpr size_t kModuleMagicLength = sizeof(kModuleMagic) - 1;  // 28
constexpr size_t kModuleRecordLength = 12;
constexpr unsigned char kIdPkcs7 = 2;

bool hasModuleSignature(const Program& b) {
  char magic[kModuleMagicLength];
  return b.size() >= kModuleMagicLength && b.read(b.size() - kModuleMagicLength, magic, kModuleMagicLength) &&
         std::equal(kModuleMagic, kModuleMagic + kModuleMagicLength, magic);
}

SignatureVerdict verifyAppendedCms(const Program& file, const std::string& publisher,
                                   const std::string& caFile) {
  if (file.size() < kModuleRecordLength + kModuleMagicLength)
    return refuse("truncated signature record");
  const uint64_t recordOffset = file.size() - kModuleMagicLength - kModuleRecordLength;
  unsigned char record[kModuleRecordLength];
  if (!file.read(recordOffset, record, kModuleRecordLength)) return refuse("cannot read the file");
  // algo, hash, id_type, signer_len, key_id_len, 3 pad bytes, be32 sig_len;
  // for PKCS#7 everything but id_type and the length is zero.
  if (record[2] != kIdPkcs7) return refuse("signature record is not PKCS#7");
  for (int i : {0, 1, 3, 4, 5, 6, 7})
    if (record[i] != 0) return refuse("malformed signature record");
  const uint64_t signatureLength = (uint64_t(record[8]) << 24) | (uint64_t(record[9]) << 16) |
                                   (uint64_t(record[10]) << 8) | uint64_t(record[11]);
  if (signatureLength == 0 || signatureLength > recordOffset)
    return refuse("signature length does not fit the file");
  const uint64_t contentLength = recordOffset - signatureLength;

  const auto signature = file.bytes(contentLength, signatureLength);
  if (!signature) return refuse("cannot read the file");
  const unsigned char* p = signature->data();
  CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(signatureLength)));
  if (!cms || p != signature->data() + signature->size()) return refuse("malformed signature");
  if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed || CMS_is_detached(cms.get()) != 1 ||
      OBJ_obj2nid(CMS_get0_eContentType(cms.get())) != NID_pkcs7_data)
    return refuse("not a detached signature of data");

  ContentRange range{&file, 0, contentLength, {}};
  BioPtr content = contentRangeBio(range);
  if (!content) return refuse("out of memory");
  if (CMS_verify(cms.get(), nullptr, nullptr, content.get(), nullptr,
                 CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) != 1)
    return refuse("signature does not verify");
  BorrowedCertStackPtr signers(CMS_get0_signers(cms.get()));
  CertStackPtr certs(CMS_get1_certs(cms.get()));
  return checkSigner(signers.get(), certs.get(), publisher, caFile);
}

}  // namespace

SignatureVerdict verifyCodeSignature(const std::string& path, const std::string& publisher,
                                     const std::string& caFile) {
  ErrorQueueGuard clearErrors;
  if (publisher.empty()) return refuse("no publisher configured");
  std::string reason;
  const auto file = Program::open(path, reason);
  if (!file) return refuse(reason);
  if (file->size() == 0) return refuse("empty file");
  if (looksLikePe(readerOf(*file))) return verifyAuthenticode(*file, publisher, caFile);
  if (hasModuleSignature(*file)) return verifyAppendedCms(*file, publisher, caFile);
  return refuse("not signed");
}

}  // namespace platform
