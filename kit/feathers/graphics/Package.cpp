// Registers the classes of the package feathers.graphics.
#include <memory>
#include <typeindex>

#include "KitRegistration.h"
#include "feathers/graphics/FillStyle.h"
#include "feathers/graphics/LineStyle.h"
#include "runtime/Reflect.h"

namespace feathers::graphics {

// The style kinds are values, not instances: listed by name only.
static void registerStyle(const char* name, std::type_index type) {
  auto info = std::make_unique<runtime::ClassInfo>();
  info->name = name;
  info->isInstance = [](const runtime::Object&) { return false; };
  info->members.push_back(runtime::makeMember("SolidColor", runtime::Member::Kind::Method, true, false));
  runtime::Type::registerClass(std::move(info), type);
}

void __registerPackage() {
  registerStyle("feathers.graphics.FillStyle", typeid(FillStyle));
  registerStyle("feathers.graphics.LineStyle", typeid(LineStyle));
}

}  // namespace feathers::graphics
