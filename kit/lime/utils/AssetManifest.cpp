#include "lime/utils/AssetManifest.h"

#include "runtime/Json.h"
#include "runtime/Std.h"
#include "runtime/Thrown.h"

namespace lime::utils {

namespace {
// The asset list is the kit's serialised text of a list: "ah" is the empty
// list. A plain JSON array is taken too.
runtime::ArrayPtr readAssets(const runtime::Dynamic& v) {
  if (v.isArray()) return v.asArray();
  if (v.isString() && v.asString() == "ah") return std::make_shared<runtime::Array>();
  if (v.isNull()) return std::make_shared<runtime::Array>();
  throw runtime::Thrown("Unsupported asset list in asset manifest");
}
}  // namespace

std::shared_ptr<AssetManifest> AssetManifest::parse(const std::string& text,
                                                    const std::optional<std::string>& rootPath) {
  runtime::Dynamic doc = runtime::Json::parse(text);
  if (!doc.isObject()) throw runtime::Thrown("Asset manifest is not an object");
  auto m = std::make_shared<AssetManifest>();
  m->name = runtime::Std::text(doc.field("name"));
  m->libraryType = runtime::Std::text(doc.field("libraryType"));
  m->assets = readAssets(doc.field("assets"));
  if (auto args = doc.field("libraryArgs").asArray()) m->libraryArgs = args;
  if (doc.field("version").isNumber()) m->version = doc.field("version").asInt();
  // The caller's root path wins over the one the text names.
  m->rootPath = rootPath ? rootPath : runtime::Std::text(doc.field("rootPath"));
  return m;
}

}  // namespace lime::utils
