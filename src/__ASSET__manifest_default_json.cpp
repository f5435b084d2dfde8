/*
 * Gives the embedded default manifest a class of its own over the runtime's byte buffer. __boot
 * sets the resource name, and each construction takes over the buffer of the resource found under
 * that name.
 */
#include "__ASSET__manifest_default_json.h"

#include "runtime/Reflect.h"
#include "runtime/Resources.h"

std::optional<std::string> __ASSET__manifest_default_json::resourceName;

__ASSET__manifest_default_json::__ASSET__manifest_default_json(int, const runtime::BytesPtr&) {
  // If no resource is found, the buffer is left as the base class builds it.
  if (auto res = runtime::Resources::getBytes(resourceName.value_or(""))) b = std::move(res->b);
}

void __ASSET__manifest_default_json::__register() {
  runtime::ClassBuilder<__ASSET__manifest_default_json>("__ASSET__manifest_default_json",
                                                         runtime::Type::resolveClass("haxe.io.Bytes"))
      .staticVar("resourceName", &resourceName)
      .constructor([](const runtime::Array& a) {
        return runtime::Dynamic(std::make_shared<__ASSET__manifest_default_json>(
            runtime::arg(a, 0).asInt(), runtime::arg(a, 1).as<runtime::Bytes>()));
      });
}

void __ASSET__manifest_default_json::__boot() {
  resourceName = "__ASSET__:file___ASSET__manifest_default_json";
}
