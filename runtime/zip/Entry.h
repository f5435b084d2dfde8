#pragma once
// One local file entry of a zip archive as the reader delivers it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Bytes.h"

namespace runtime::zip {

// An MS-DOS time stamp read as a local date and time (no time zone).
struct DateTime {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;

  static DateTime fromDos(std::uint16_t time, std::uint16_t date);
  // "YYYY-MM-DD HH:MM:SS"; parse reads the same form back (false if it is not).
  std::string toString() const;
  static bool parse(const std::string& text, DateTime& out);
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

struct ExtraField {
  // Utf8 is the marker for general purpose bit 11; it has no record bytes.
  enum class Kind { Record, Utf8 };
  Kind kind = Kind::Record;
  int tag = 0;
  BytesPtr data;
};

struct Entry {
  std::string fileName;
  std::int32_t fileSize = 0;  // the low 32 bits of fileSize64
  // The uncompressed size, zip64 sizes included; set by the reader only, for
  // entries whose size and CRC-32 the archive declares.
  std::optional<std::uint64_t> fileSize64;
  DateTime fileTime;
  bool compressed = false;
  std::int32_t dataSize = 0;  // the low 32 bits of the data's length
  BytesPtr data;
  std::optional<std::int32_t> crc32;
  std::vector<ExtraField> extraFields;
};

}  // namespace runtime::zip
