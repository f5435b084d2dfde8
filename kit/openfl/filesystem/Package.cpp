// Registers the classes of the package openfl.filesystem.
#include "KitRegistration.h"
#include "openfl/filesystem/File.h"
#include "openfl/filesystem/FileMode.h"
#include "openfl/filesystem/FileStream.h"
#include "openfl/utils/ByteArray.h"
#include "runtime/Reflect.h"

namespace openfl::filesystem {

using runtime::arg;
using runtime::Array;
using runtime::ClassBuilder;
using runtime::Dynamic;

namespace {
// Converts argument i to a std::string through runtime::Std::string, whatever its script type.
std::string text(const Array& a, std::size_t i) { return runtime::Std::string(arg(a, i)); }
// Argument i as a byte count. A negative int is clamped to 0 before the cast, so -5 becomes 0
// rather than a huge size_t. For readBytes and writeBytes, a length of 0 then means all that is
// left.
std::size_t count(const Array& a, std::size_t i) { return static_cast<std::size_t>(std::max(0, arg(a, i).asInt())); }
}  // namespace

// Builds the reflection classes File, FileMode and FileStream by their script names.
void __registerPackage() {
  {
    ClassBuilder<File> b("openfl.filesystem.File");
    // Each static var gets a getter and nullptr in place of a setter, so no way to assign it is
    // given here.
    b.staticVar("applicationStorageDirectory", [] { return Dynamic(File::applicationStorageDirectory()); }, nullptr);
    b.staticVar("applicationDirectory", [] { return Dynamic(File::applicationDirectory()); }, nullptr);
    b.property("nativePath", [](File& f) { return Dynamic(f.get_nativePath()); });
    b.property("exists", [](File& f) { return Dynamic(f.get_exists()); });
    b.property("isDirectory", [](File& f) { return Dynamic(f.get_isDirectory()); });
    b.method("resolvePath", 1, [](File& f, const Array& a) { return Dynamic(f.resolvePath(text(a, 0))); });
    b.method("createDirectory", 0, [](File& f, const Array&) {
      f.createDirectory();
      return Dynamic();
    });
    // A null first argument makes a File with an empty path; any other value is converted to text.
    b.constructor([](const Array& a) {
      return Dynamic(std::make_shared<File>(arg(a, 0).isNull() ? std::string() : text(a, 0)));
    });
  }
  {
    ClassBuilder<FileMode> b("openfl.filesystem.FileMode");
    b.staticVar("READ", [] { return Dynamic(FileMode::READ); }, nullptr);
    b.staticVar("WRITE", [] { return Dynamic(FileMode::WRITE); }, nullptr);
    b.staticVar("APPEND", [] { return Dynamic(FileMode::APPEND); }, nullptr);
    b.staticVar("UPDATE", [] { return Dynamic(FileMode::UPDATE); }, nullptr);
  }
  {
    // The class found by requireClass for openfl.events.EventDispatcher is passed as the base of
    // FileStream.
    ClassBuilder<FileStream> b("openfl.filesystem.FileStream", runtime::requireClass("openfl.events.EventDispatcher"));
    // The size_t count is cast to int for the script side.
    b.property("bytesAvailable", [](FileStream& s) { return Dynamic(static_cast<int>(s.get_bytesAvailable())); });
    b.method("open", 2, [](FileStream& s, const Array& a) {
      s.open(arg(a, 0).as<File>(), text(a, 1));
      return Dynamic();
    });
    b.method("openAsync", 2, [](FileStream& s, const Array& a) {
      // The mode string goes through unchanged; openAsync decides which modes it accepts.
      s.openAsync(arg(a, 0).as<File>(), text(a, 1));
      return Dynamic();
    });
    b.method("readBytes", 3, [](FileStream& s, const Array& a) {
      // The call does nothing when the first argument is not a ByteArray. Offset and length pass
      // through count, so negative values become 0.
      if (auto bytes = arg(a, 0).as<openfl::utils::ByteArray>()) s.readBytes(*bytes, count(a, 1), count(a, 2));
      return Dynamic();
    });
    b.method("writeBytes", 3, [](FileStream& s, const Array& a) {
      // The same as readBytes, but the first argument must be a runtime::Bytes, or nothing is
      // written.
      if (auto bytes = arg(a, 0).as<runtime::Bytes>()) s.writeBytes(*bytes, count(a, 1), count(a, 2));
      return Dynamic();
    });
    b.method("writeUTFBytes", 1, [](FileStream& s, const Array& a) {
      s.writeUTFBytes(text(a, 0));
      return Dynamic();
    });
    b.method("close", 0, [](FileStream& s, const Array&) {
      s.close();
      return Dynamic();
    });
    b.constructor([](const Array&) { return Dynamic(std::make_shared<FileStream>()); });
  }
}

}  // namespace openfl::filesystem
