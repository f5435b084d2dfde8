#pragma once
// Where the Authenticode signature of a PE file lies, from its headers and its
// certificate table. Both platforms check the layout with this one parser
// before they look at the signature: Windows' own check lets a table carry
// bytes besides the signature.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct AuthenticodeLayout {
  uint64_t checksumOffset = 0;   // the optional header's CheckSum, 4 bytes
  uint64_t certEntryOffset = 0;  // the security directory entry: offset and size, 8 bytes
  uint64_t tableOffset = 0;      // the certificate table, which ends the file
  uint64_t tableSize = 0;
  uint64_t signatureOffset = 0;  // the PKCS#7 SignedData, DER
  uint64_t signatureLength = 0;
};

// Exactly n bytes of the file at offset into out, or false.
using ReadAt = std::function<bool(uint64_t offset, void* out, uint64_t n)>;

// Whether the file starts as a PE image does ("MZ"), whatever follows.
bool looksLikePe(const ReadAt& read);

// The layout of a signed PE file of `size` bytes, or nothing with the reason
// in `reason`. The certificate table must hold exactly one WIN_CERTIFICATE
// entry with a PKCS#7 signature, followed only by the zero bytes that pad
// the entry to 8 bytes, and must end the file.
std::optional<AuthenticodeLayout> readAuthenticodeLayout(const ReadAt& read, uint64_t size,
                                                         std::string& reason);

}  // namespace platform
