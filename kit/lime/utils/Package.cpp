// Registers the classes of the package lime.utils.
#include "KitRegistration.h"
#include "lime/utils/AssetLibrary.h"
#include "lime/utils/AssetManifest.h"
#include "lime/utils/Preloader.h"
#include "runtime/Reflect.h"

namespace lime::utils {

// Exposes three of AssetManifest's fields to reflection. AssetLibrary gets only a constructor that
// ignores its arguments. Preloader gets its complete flag, the addLibrary, addLibraryName and load
// methods, and a constructor.
void __registerPackage() {
  runtime::ClassBuilder<AssetManifest>("lime.utils.AssetManifest")
      .var("name", &AssetManifest::name)
      .var("rootPath", &AssetManifest::rootPath)
      .var("version", &AssetManifest::version);
  runtime::ClassBuilder<AssetLibrary>("lime.utils.AssetLibrary")
      .constructor([](const runtime::Array&) { return runtime::Dynamic(std::make_shared<AssetLibrary>()); });
  {
    using runtime::arg;
    using runtime::Array;
    using runtime::Dynamic;
    runtime::ClassBuilder<Preloader> b("lime.utils.Preloader");
    b.property("complete", [](Preloader& p) { return Dynamic(p.get_complete()); });
    // The first argument is taken as an AssetLibrary and passed on.
    b.method("addLibrary", 1, [](Preloader& p, const Array& a) {
      p.addLibrary(arg(a, 0).as<AssetLibrary>());
      // These methods have no result, so each returns an empty Dynamic.
      return Dynamic();
    });
    b.method("addLibraryName", 1, [](Preloader& p, const Array& a) {
      // The argument is converted to text with Std::string before it is queued.
      p.addLibraryName(runtime::Std::string(arg(a, 0)));
      return Dynamic();
    });
    b.method("load", 0, [](Preloader& p, const Array&) {
      p.load();
      return Dynamic();
    });
    b.constructor([](const Array&) { return Dynamic(std::make_shared<Preloader>()); });
  }
}

}  // namespace lime::utils
