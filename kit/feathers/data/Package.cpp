// Registers the classes of the package feathers.data.
#include "KitRegistration.h"
#include "feathers/data/ArrayCollection.h"
#include "feathers/data/ListViewItemState.h"
#include "runtime/Reflect.h"

namespace feathers::data {

void __registerPackage() {
  using runtime::arg;
  using runtime::Array;
  using runtime::Dynamic;
  // Scripts see array, a read-only length (no setter is given), get, which throws out of range,
  // and add; set, addAt and the removals stay native. The array setter and the constructor hand
  // asArray's result to code that swaps null for a new empty array.
  runtime::ClassBuilder<ArrayCollection>("feathers.data.ArrayCollection",
                                         runtime::requireClass("openfl.events.EventDispatcher"))
      .property("array", [](ArrayCollection& c) { return Dynamic(c.get_array()); },
                [](ArrayCollection& c, const Dynamic& v) { c.set_array(v.asArray()); })
      .property("length", [](ArrayCollection& c) { return Dynamic(c.get_length()); })
      .method("get", 1, [](ArrayCollection& c, const Array& a) { return c.get(arg(a, 0).asInt()); })
      .method("add", 1, [](ArrayCollection& c, const Array& a) {
        // The first argument is appended as it is, whatever its type.
        c.add(arg(a, 0));
        return Dynamic();
      })
      .constructor([](const Array& a) { return Dynamic(std::make_shared<ArrayCollection>(arg(a, 0).asArray())); });

  // ListViewItemState binds its fields directly with no event on change; enabled is not bound.
  runtime::ClassBuilder<ListViewItemState>("feathers.data.ListViewItemState")
      .var("data", &ListViewItemState::data)
      .var("index", &ListViewItemState::index)
      .var("selected", &ListViewItemState::selected)
      .var("text", &ListViewItemState::text)
      .constructor([](const Array&) { return Dynamic(std::make_shared<ListViewItemState>()); });
}

}  // namespace feathers::data
