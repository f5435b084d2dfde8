/*
 * Reads PKCS#7 SignedData, its signer infos, their attributes and an RFC 3161 TSTInfo from DER
 * bytes without copying them: every Der points into the caller's buffer, which must outlive the
 * results. DerReader walks one level of elements between two pointers, and nested readers descend
 * into values. next and nextIf leave the position unchanged on a mismatch, so optional fields can
 * be tried in order. Any structural surprise yields nothing rather than a partial result.
 */
#include "platform/windows/SignedData.h"

#include <cctype>

namespace platform::windows {

// The tag is taken as one byte, then either a short length below 0x80 or a long form of 1 to 4
// length bytes. For example, 82 01 2C gives header 4 and length 300. The reader moves past the
// element only once its value fits.
std::optional<Der> DerReader::any() {
  const size_t size = static_cast<size_t>(end_ - at_);
  if (size < 2) return std::nullopt;
  size_t header = 2, length = at_[1];
  if (length & 0x80) {
    const size_t bytes = length & 0x7f;
    // Zero length bytes (the indefinite form, which DER forbids) and more than four are refused,
    // and the length bytes themselves must be present.
    if (bytes == 0 || bytes > 4 || size < 2 + bytes) return std::nullopt;
    length = 0;
    for (size_t i = 0; i < bytes; ++i) length = (length << 8) | at_[2 + i];
    header += bytes;
  }
  // Compares against the room left instead of adding, so a huge length cannot wrap header +
  // length.
  if (size - header < length) return std::nullopt;
  Der element{at_[0], at_, header + length, at_ + header, length};
  at_ += element.total;
  return element;
}

// On a wrong tag or an unreadable element the position is restored, so the caller keeps its place.
std::optional<Der> DerReader::next(BYTE tag) {
  const BYTE* before = at_;
  auto element = any();
  if (!element || element->tag != tag) {
    at_ = before;
    return std::nullopt;
  }
  return element;
}

// Peeks at the tag byte first; a matching tag with a bad length still gives nothing and reads
// nothing.
std::optional<Der> DerReader::nextIf(BYTE tag) { return at_ < end_ && *at_ == tag ? next(tag) : std::nullopt; }

// Each arc is base-128, with the high bit marking that more bytes follow. The first encoded arc
// packs two: 42 gives 1.2, and 120 (at least 80) gives 2.40.
std::string oidText(const Der& oid) {
  std::string text;
  unsigned long long arc = 0;
  for (size_t i = 0; i < oid.length; ++i) {
    arc = (arc << 7) | (oid.value[i] & 0x7f);
    if (oid.value[i] & 0x80) continue;
    if (text.empty()) {
      const unsigned long long first = arc < 80 ? arc / 40 : 2;
      text = std::to_string(first) + "." + std::to_string(arc - 40 * first);
    } else {
      text += "." + std::to_string(arc);
    }
    arc = 0;
  }
  return text;
}

// Only the OID is read; any parameters after it are ignored.
std::optional<std::string> algorithmOid(const Der& algorithmIdentifier) {
  DerReader reader(algorithmIdentifier);
  const auto oid = reader.next(kDerOid);
  if (!oid) return std::nullopt;
  return oidText(*oid);
}

// Fields in order: version (skipped), issuerAndSerialNumber, digest algorithm, optional [0] signed
// attributes, signature algorithm, signature, and optional [1] unsigned attributes. Anything left
// over rejects the signer.
std::optional<SignerInfo> parseSignerInfo(const Der& element) {
  if (element.tag != kDerSequence) return std::nullopt;
  DerReader reader(element);
  SignerInfo signer;
  std::optional<Der> issuerAndSerial, digestAlgorithm, signatureAlgorithm, signature;
  if (!reader.next(kDerInteger) || !(issuerAndSerial = reader.next(kDerSequence)) ||
      !(digestAlgorithm = reader.next(kDerSequence)))
    return std::nullopt;
  signer.signedAttributes = reader.nextIf(kDerContext0);
  if (!(signatureAlgorithm = reader.next(kDerSequence)) || !(signature = reader.next(kDerOctetString)))
    return std::nullopt;
  signer.unsignedAttributes = reader.nextIf(kDerContext1);
  const auto digestOid = algorithmOid(*digestAlgorithm);
  const auto signatureOid = algorithmOid(*signatureAlgorithm);
  if (!reader.atEnd() || !digestOid || !signatureOid) return std::nullopt;
  signer.issuerAndSerial = *issuerAndSerial;
  signer.digestAlgorithm = *digestOid;
  signer.signatureAlgorithm = *signatureOid;
  signer.signature = *signature;
  return signer;
}

// Trailing bytes after the element reject it, so the buffer must hold exactly one element.
std::optional<Der> wholeElement(const BYTE* data, size_t size, BYTE tag) {
  DerReader whole(data, size);
  const auto element = whole.next(tag);
  if (!element || !whole.atEnd()) return std::nullopt;
  return element;
}

std::optional<SignedData> parseSignedContentInfo(const BYTE* data, size_t size) {
  const auto info = wholeElement(data, size, kDerSequence);
  if (!info) return std::nullopt;
  DerReader contentInfo(*info);
  const auto type = contentInfo.next(kDerOid);
  const auto wrapper = contentInfo.next(kDerContext0);
  // The type must be the SignedData OID, and its [0] EXPLICIT wrapper holds the SignedData
  // SEQUENCE.
  if (!type || oidText(*type) != "1.2.840.113549.1.7.2" || !wrapper) return std::nullopt;
  DerReader outer(*wrapper);
  const auto signedData = outer.next(kDerSequence);
  if (!signedData) return std::nullopt;

  DerReader reader(*signedData);
  SignedData result;
  std::optional<Der> digestAlgorithms, content, signerInfos;
  if (!reader.next(kDerInteger) || !(digestAlgorithms = reader.next(kDerSet)) ||
      !(content = reader.next(kDerSequence)))
    return std::nullopt;
  result.digestAlgorithms = *digestAlgorithms;
  result.certificates = reader.nextIf(kDerContext0);
  reader.nextIf(kDerContext1);  // revocation lists
  // signerInfos must be the last field of SignedData.
  if (!(signerInfos = reader.next(kDerSet)) || !reader.atEnd()) return std::nullopt;

  DerReader encapsulated(*content);
  const auto contentType = encapsulated.next(kDerOid);
  if (!contentType) return std::nullopt;
  result.contentType = oidText(*contentType);
  // Content is kept as its [0] wrapper and is absent when the signed data carries none.
  result.content = encapsulated.nextIf(kDerContext0);

  DerReader signers(*signerInfos);
  // Every element of the set must parse as a SignerInfo: one bad signer rejects the whole
  // SignedData, and an empty set gives no signers.
  while (!signers.atEnd()) {
    const auto element = signers.any();
    const auto signer = element ? parseSignerInfo(*element) : std::nullopt;
    if (!signer) return std::nullopt;
    result.signers.push_back(*signer);
  }
  return result;
}

// Attributes are scanned in order and other types are skipped; the first match must hold exactly
// one value.
std::optional<Der> attributeValue(const Der& attributes, std::string_view oid, bool& malformed) {
  DerReader list(attributes);
  while (!list.atEnd()) {
    const auto attribute = list.next(kDerSequence);
    if (!attribute) break;
    DerReader fields(*attribute);
    const auto type = fields.next(kDerOid);
    const auto values = fields.next(kDerSet);
    if (!type || !values) break;
    if (oidText(*type) != oid) continue;
    DerReader valueList(*values);
    const auto value = valueList.any();
    if (!value || !valueList.atEnd()) break;
    return value;
  }
  // Set only when the scan stopped before the list's end; it is never cleared here.
  if (!list.atEnd()) malformed = true;
  return std::nullopt;
}

// Version, policy, messageImprint, serialNumber and genTime are read in order, and only the
// imprint and time are kept; fields after genTime are not read.
std::optional<TstInfo> parseTstInfo(const BYTE* data, size_t size) {
  const auto info = wholeElement(data, size, kDerSequence);
  if (!info) return std::nullopt;
  DerReader fields(*info);
  std::optional<Der> imprint, genTime;
  if (!fields.next(kDerInteger) || !fields.next(kDerOid) || !(imprint = fields.next(kDerSequence)) ||
      !fields.next(kDerInteger) || !(genTime = fields.next(kDerGeneralizedTime)))
    return std::nullopt;
  DerReader imprintFields(*imprint);
  const auto algorithm = imprintFields.next(kDerSequence);
  const auto digest = imprintFields.next(kDerOctetString);
  const auto algorithmText = algorithm ? algorithmOid(*algorithm) : std::nullopt;
  const auto at = derTime(*genTime);
  if (!digest || !algorithmText || !at) return std::nullopt;
  return TstInfo{*algorithmText, *digest, *at};
}

// The count of leading digits picks the form: UTCTime needs 12 (YYMMDDhhmmss) and GeneralizedTime
// 14. A UTCTime year below 50 is 20xx and others 19xx, so 49 is 2049 and 50 is 1950.
std::optional<FILETIME> derTime(const Der& time) {
  const std::string text(reinterpret_cast<const char*>(time.value), time.length);
  size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  // Reads only inside the counted digits, so stoi always sees digits.
  const auto number = [&](size_t at, size_t n) { return std::stoi(text.substr(at, n)); };
  SYSTEMTIME st{};
  size_t at = 0;
  if (time.tag == kDerUtcTime && digits == 12) {
    const int year = number(0, 2);
    st.wYear = static_cast<WORD>(year < 50 ? 2000 + year : 1900 + year);
    at = 2;
  } else if (time.tag == kDerGeneralizedTime && digits == 14) {
    st.wYear = static_cast<WORD>(number(0, 4));
    at = 4;
  } else {
    return std::nullopt;
  }
  st.wMonth = static_cast<WORD>(number(at, 2));
  st.wDay = static_cast<WORD>(number(at + 2, 2));
  st.wHour = static_cast<WORD>(number(at + 4, 2));
  st.wMinute = static_cast<WORD>(number(at + 6, 2));
  st.wSecond = static_cast<WORD>(number(at + 8, 2));
  // UTC only: a fraction of a second may follow, then "Z".
  size_t rest = digits;
  // Only GeneralizedTime may carry a fraction; a fraction such as .5 is skipped, leaving whole
  // seconds.
  if (time.tag == kDerGeneralizedTime && rest < text.size() && text[rest] == '.') {
    ++rest;
    while (rest < text.size() && std::isdigit(static_cast<unsigned char>(text[rest]))) ++rest;
  }
  // Exactly one Z must end the text, so an offset or a missing Z is refused.
  if (rest + 1 != text.size() || text[rest] != 'Z') return std::nullopt;
  FILETIME result;
  // SystemTimeToFileTime fails on out-of-range fields such as month 13, which the digit checks let
  // through.
  if (!SystemTimeToFileTime(&st, &result)) return std::nullopt;
  return result;
}

}  // namespace platform::windows
