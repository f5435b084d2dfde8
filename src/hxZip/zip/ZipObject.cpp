/*
 * Builds the description of one archive entry from a zip reader entry. build derives the path,
 * directory flag, name, extension, date, sizes and checksums, and each constructor only decides
 * how the entry's bytes become the ByteArray. Directory names and parents are cut from the path
 * after trailing separators are trimmed, with splitIndex giving the split point. __register
 * exposes the fields by name, gives the date as text and the crc32 as a nullable number, and adds
 * a constructor that reads the fields of an anonymous object.
 */
#include "hxZip/zip/ZipObject.h"

#include "runtime/Reflect.h"
#include "runtime/Std.h"

namespace hxZip::zip {

namespace {

// The text after the last "/" or "\" (all of it when there is neither).
std::string lastComponent(const std::string& s) {
  auto cut = s.find_last_of("/\\");
  return cut == std::string::npos ? s : s.substr(cut + 1);
}

}  // namespace

// The reader's byte buffer is moved into the ByteArray only when the entry has data; with none,
// data stays null.
ZipObject::ZipObject(runtime::zip::Entry&& entry) {
  build(entry);
  if (entry.data) data = openfl::utils::ByteArray::fromBytes(std::move(entry.data->b));
  // A window stays a window: moving it copies nothing.
}

ZipObject::ZipObject(const runtime::zip::Entry& entry) {
  build(entry);
  data = openfl::utils::ByteArray::fromBytes(entry.data);
}

void ZipObject::build(const runtime::zip::Entry& entry) {
  path = entry.fileName;
  // Only a trailing "/" marks a directory, so an entry ending in "\" is a file, and the empty path
  // is never a directory.
  isDirectory = !path.empty() && path.back() == '/';
  if (isDirectory) {
    name = __getDirectoryName();
  } else {
    // A file's name is the text after the last "/" or "\", so "docs/a.txt" gives "a.txt"; "." and
    // ".." give an empty name.
    name = path == "." || path == ".." ? std::string() : lastComponent(path);
  }
  // A directory name can still start with "/" (for "a/b/c/" splitIndex yields "/c"), so the
  // extension is looked for in the last component again; "x.tar.gz" gives "gz", and a name without
  // a dot gives none.
  std::string last = lastComponent(name);
  auto dot = last.rfind('.');
  extension = dot == std::string::npos ? std::string() : last.substr(dot + 1);
  creationDate = entry.fileTime;
  size = entry.dataSize;
  crc32 = entry.crc32;
  compressed = entry.compressed;
  // Declared is kept only when the reader supplied both the 64-bit size and the CRC.
  if (entry.fileSize64 && entry.crc32)
    declared = Declared{*entry.fileSize64, static_cast<std::uint32_t>(*entry.crc32)};
}

std::string ZipObject::trimmed(const std::string& path) {
  std::string p = path;
  while (!p.empty() && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  return p;
}

// Examples: "a" has no "/", so -1 == -1 gives 0; "a/b" has one, giving 2; "a/b/c" gives the index
// of its last slash, 3.
long ZipObject::splitIndex(const std::string& p) {
  auto last = p.rfind('/');
  auto first = p.find('/');
  long l = last == std::string::npos ? -1 : static_cast<long>(last);
  long f = first == std::string::npos ? -1 : static_cast<long>(first);
  // One "/" ends the parent; with more, the last one begins the name.
  return l == f ? l + 1 : l;
}

std::string ZipObject::__getDirectoryName() const {
  std::string p = trimmed(path);
  return p.substr(static_cast<std::size_t>(splitIndex(p)));
}

std::string ZipObject::get_parent() const {
  std::string p = trimmed(path);
  long i = splitIndex(p);
  // An index of 0 means there is no parent, so "a" gives ""; "a/b/c/" gives "a/b", and "a/b" gives
  // "a/".
  return i <= 0 ? std::string() : p.substr(0, static_cast<std::size_t>(i));
}

void ZipObject::__register() {
  using runtime::arg;
  using runtime::Array;
  using runtime::Dynamic;
  runtime::ClassBuilder<ZipObject> b("hxZip.zip.ZipObject");
  b.var("name", &ZipObject::name).var("path", &ZipObject::path).var("extension", &ZipObject::extension);
  b.property("parent", [](ZipObject& o) { return Dynamic(o.get_parent()); });
  b.var(
      "creationDate", [](ZipObject& o) { return Dynamic(o.creationDate.toString()); },
      [](ZipObject& o, const Dynamic& v) {
        runtime::zip::DateTime t;
        // Text that does not parse resets the date to a default DateTime rather than keeping the
        // old one.
        o.creationDate = runtime::zip::DateTime::parse(runtime::Std::string(v), t) ? t : runtime::zip::DateTime{};
      });
  b.var("isDirectory", &ZipObject::isDirectory);
  b.var("data", &ZipObject::data);
  b.var("size", &ZipObject::size);
  b.var(
      "crc32", [](ZipObject& o) { return o.crc32 ? Dynamic(static_cast<int>(*o.crc32)) : Dynamic(); },
      [](ZipObject& o, const Dynamic& v) {
        // Any value that is not a number, null included, unsets the checksum.
        o.crc32 = v.isNumber() ? std::optional<std::int32_t>(v.asInt()) : std::nullopt;
      });
  b.var("compressed", &ZipObject::compressed);
  b.method("get_parent", 0, [](ZipObject& o, const Array&) { return Dynamic(o.get_parent()); });
  b.method("__getDirectoryName", 0, [](ZipObject& o, const Array&) { return Dynamic(o.__getDirectoryName()); });
  // By name the reader entry is an anonymous object with the reader's field names.
  b.constructor([](const Array& a) {
    Dynamic r = arg(a, 0);
    runtime::zip::Entry e;
    e.fileName = runtime::Std::string(r.field("fileName"));
    runtime::zip::DateTime::parse(runtime::Std::string(r.field("fileTime")), e.fileTime);
    e.data = r.field("data").as<runtime::Bytes>();
    e.dataSize = r.field("dataSize").asInt();
    if (r.field("crc32").isNumber()) e.crc32 = r.field("crc32").asInt();
    e.compressed = r.field("compressed").asBool();
    // The cast selects the copying constructor, and because fileSize64 is never filled here, such
    // an object has no declared size or CRC.
    return Dynamic(std::make_shared<ZipObject>(static_cast<const runtime::zip::Entry&>(e)));
  });
}

}  // namespace hxZip::zip
