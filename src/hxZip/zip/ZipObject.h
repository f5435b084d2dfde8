#pragma once
// One entry of an opened zip archive.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "openfl/utils/ByteArray.h"
#include "runtime/Dynamic.h"
#include "runtime/zip/Entry.h"

namespace hxZip::zip {

class ZipObject : public runtime::Object {
public:
  // Takes the reader entry's data over instead of copying it.
  explicit ZipObject(runtime::zip::Entry&& entry);
  explicit ZipObject(const runtime::zip::Entry& entry);

  std::string name;
  std::string path;
  std::string extension;
  // The last-modification time, whatever the name says.
  runtime::zip::DateTime creationDate;
  bool isDirectory = false;
  openfl::utils::ByteArrayPtr data;
  // Bytes in `data`: the compressed size of a deflated entry.
  std::int32_t size = 0;
  std::optional<std::int32_t> crc32;
  // `data` is raw DEFLATE data still to be inflated.
  bool compressed = false;

  // What the archive declares of the extracted file: its size and CRC-32.
  // Extraction checks the bytes against them. Not a field by name; unset
  // for entries that were not read from an archive.
  struct Declared {
    std::uint64_t size;
    std::uint32_t crc32;
  };
  std::optional<Declared> declared;

  std::string get_parent() const;
  std::string __getDirectoryName() const;

  static void __register();

private:
  void build(const runtime::zip::Entry& entry);
  // Where parent and directory name part in `p` (path without trailing separators).
  static long splitIndex(const std::string& p);
  static std::string trimmed(const std::string& path);
};
using ZipObjectPtr = std::shared_ptr<ZipObject>;

}  // namespace hxZip::zip
