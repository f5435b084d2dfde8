#pragma once
// The parts of a PKCS#7 SignedData, read from its DER, that the signature
// check needs and CryptoAPI does not hand out alike on Windows and Wine:
// each signer's signed attributes as signed, its signature value and its
// unsigned attributes (the time stamps).

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::windows {

// One DER element.
struct Der {
  BYTE tag = 0;
  const BYTE* start = nullptr;  // the header
  size_t total = 0;             // header and value
  const BYTE* value = nullptr;
  size_t length = 0;
};

// DER elements one after another, from a value or a whole buffer.
class DerReader {
 public:
  DerReader(const BYTE* data, size_t size) : at_(data), end_(data + size) {}
  explicit DerReader(const Der& outer) : DerReader(outer.value, outer.length) {}
  // The next element, which must carry `tag`.
  std::optional<Der> next(BYTE tag);
  // The next element when it carries `tag`; else nothing, and nothing read.
  std::optional<Der> nextIf(BYTE tag);
  std::optional<Der> any();
  bool atEnd() const { return at_ == end_; }

 private:
  const BYTE* at_;
  const BYTE* end_;
};

constexpr BYTE kDerInteger = 0x02, kDerOctetString = 0x04, kDerOid = 0x06, kDerUtcTime = 0x17,
               kDerGeneralizedTime = 0x18, kDerSequence = 0x30, kDerSet = 0x31, kDerContext0 = 0xA0,
               kDerContext1 = 0xA1;

// The dotted text of an OBJECT IDENTIFIER element.
std::string oidText(const Der& oid);

// The first element of an AlgorithmIdentifier, as dotted text.
std::optional<std::string> algorithmOid(const Der& algorithmIdentifier);

struct SignerInfo {
  Der issuerAndSerial;                 // a SEQUENCE; a key identifier is not supported
  std::string digestAlgorithm;         // dotted OID
  std::optional<Der> signedAttributes; // [0] IMPLICIT SET OF Attribute
  std::string signatureAlgorithm;      // dotted OID
  Der signature;                       // the OCTET STRING
  std::optional<Der> unsignedAttributes;  // [1] IMPLICIT SET OF Attribute
};

struct SignedData {
  Der digestAlgorithms;           // SET OF AlgorithmIdentifier
  std::string contentType;        // dotted OID
  std::optional<Der> content;     // the [0] EXPLICIT wrapper of the content
  std::optional<Der> certificates;  // [0] IMPLICIT SET OF Certificate
  std::vector<SignerInfo> signers;
};

std::optional<SignerInfo> parseSignerInfo(const Der& signerInfo);

// The element that [data, data + size) is, whole, when it carries `tag`.
std::optional<Der> wholeElement(const BYTE* data, size_t size, BYTE tag);

// A ContentInfo that holds a SignedData.
std::optional<SignedData> parseSignedContentInfo(const BYTE* data, size_t size);

// The one value of the first attribute of type `oid` among `attributes` (a
// [0] or [1] SET OF Attribute); nothing when there is none. `malformed` is
// set when the list or that attribute cannot be read.
std::optional<Der> attributeValue(const Der& attributes, std::string_view oid, bool& malformed);

// TSTInfo ::= SEQUENCE { version, policy, messageImprint, serialNumber,
//                        genTime, ... }, the content of an RFC 3161 token.
struct TstInfo {
  std::string imprintAlgorithm;  // dotted OID
  Der imprint;                   // the OCTET STRING
  FILETIME at;                   // genTime
};
std::optional<TstInfo> parseTstInfo(const BYTE* data, size_t size);

// An UTCTime or GeneralizedTime (UTC, whole seconds or with a fraction).
std::optional<FILETIME> derTime(const Der& time);

}  // namespace platform::windows
