#include "platform/AuthenticodeLayout.h"

namespace platform {

namespace {

constexpr uint32_t kCertTableEntry = 4;  // IMAGE_DIRECTORY_ENTRY_SECURITY
constexpr uint16_t kWinCertRevision2 = 0x0200;
constexpr uint16_t kWinCertTypePkcsSignedData = 0x0002;
constexpr uint64_t kAlignment = 8;

// Little-endian fields of an untrusted header; every read is checked
// against the file, with offsets in 64 bits so no sum can wrap.
bool readLe(const ReadAt& read, uint64_t offset, int width, uint32_t& value) {
  unsigned char field[4];
  if (width > 4 || !read(offset, field, static_cast<uint64_t>(width))) return false;
  value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | field[i];
  return true;
}

// The length of the DER element at the front of the signature, header
// included; nothing for an indefinite length, which DER does not allow.
std::optional<uint64_t> derSequenceLength(const ReadAt& read, uint64_t offset, uint64_t available) {
  unsigned char header[6];
  if (available < 2 || !read(offset, header, 2) || header[0] != 0x30) return std::nullopt;
  if (!(header[1] & 0x80)) return 2 + uint64_t(header[1]);
  const int bytes = header[1] & 0x7f;
  if (bytes == 0 || bytes > 4 || available < 2 + uint64_t(bytes) || !read(offset + 2, header + 2, bytes))
    return std::nullopt;
  uint64_t length = 0;
  for (int i = 0; i < bytes; ++i) length = (length << 8) | header[2 + i];
  return 2 + uint64_t(bytes) + length;
}

}  // namespace

bool looksLikePe(const ReadAt& read) {
  unsigned char magic[2];
  return read(0, magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

std::optional<AuthenticodeLayout> readAuthenticodeLayout(const ReadAt& read, uint64_t size,
                                                         std::string& reason) {
  reason = "malformed PE headers";
  uint32_t peOffset = 0, signature = 0, optionalSize = 0, magic = 0;
  if (!readLe(read, 0x3C, 4, peOffset) || !readLe(read, peOffset, 4, signature) ||
      signature != 0x00004550)  // "PE\0\0"
    return std::nullopt;
  const uint64_t coff = uint64_t(peOffset) + 4;
  const uint64_t optional = coff + 20;
  if (!readLe(read, coff + 16, 2, optionalSize) || !readLe(read, optional, 2, magic)) return std::nullopt;
  uint64_t rvaCountField = 0, directories = 0;
  if (magic == 0x10B) {  // PE32
    rvaCountField = 92;
    directories = 96;
  } else if (magic == 0x20B) {  // PE32+
    rvaCountField = 108;
    directories = 112;
  } else {
    return std::nullopt;
  }
  uint32_t rvaCount = 0;
  if (!readLe(read, optional + rvaCountField, 4, rvaCount)) return std::nullopt;
  // The entry must exist and lie inside the optional header as declared.
  if (rvaCount <= kCertTableEntry || optionalSize < directories + 8 * (kCertTableEntry + 1)) return std::nullopt;
  AuthenticodeLayout pe;
  pe.checksumOffset = optional + 64;
  pe.certEntryOffset = optional + directories + 8 * kCertTableEntry;
  uint32_t tableOffset = 0, tableSize = 0;
  if (!readLe(read, pe.certEntryOffset, 4, tableOffset) || !readLe(read, pe.certEntryOffset + 4, 4, tableSize))
    return std::nullopt;
  if (tableOffset == 0 && tableSize == 0) {
    reason = "not signed";
    return std::nullopt;
  }
  pe.tableOffset = tableOffset;
  pe.tableSize = tableSize;
  // Bytes after the table would be covered by no digest.
  if (pe.tableOffset < pe.certEntryOffset + 8 || pe.tableOffset + pe.tableSize != size) {
    reason = "certificate table is not at the end of the file";
    return std::nullopt;
  }

  reason = "malformed certificate table";
  uint32_t length = 0, revision = 0, type = 0;
  if (!readLe(read, pe.tableOffset, 4, length) || !readLe(read, pe.tableOffset + 4, 2, revision) ||
      !readLe(read, pe.tableOffset + 6, 2, type))
    return std::nullopt;
  if (length <= 8 || length > pe.tableSize) return std::nullopt;
  if (revision != kWinCertRevision2 || type != kWinCertTypePkcsSignedData) {
    reason = "certificate table holds no Authenticode signature";
    return std::nullopt;
  }
  pe.signatureOffset = pe.tableOffset + 8;
  const auto der = derSequenceLength(read, pe.signatureOffset, length - 8);
  if (!der || *der > length - 8) {
    reason = "malformed signature";
    return std::nullopt;
  }
  pe.signatureLength = *der;

  // The entry is the signature and the padding to 8 bytes (counted in its
  // length or not), and it is the table's only entry: anything else there
  // would ride along with a valid signature unchecked.
  reason = "certificate table holds more than the signature";
  const uint64_t signatureEnd = pe.signatureOffset + pe.signatureLength;
  const uint64_t tableEnd = pe.tableOffset + pe.tableSize;
  const uint64_t alignedLength = (uint64_t(length) + kAlignment - 1) / kAlignment * kAlignment;
  if (alignedLength != pe.tableSize || tableEnd - signatureEnd >= kAlignment) return std::nullopt;
  unsigned char padding[kAlignment];
  if (!read(signatureEnd, padding, tableEnd - signatureEnd)) return std::nullopt;
  for (uint64_t i = 0; i < tableEnd - signatureEnd; ++i)
    if (padding[i] != 0) return std::nullopt;
  return pe;
}

}  // namespace platform
