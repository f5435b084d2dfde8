// Registers the classes of the package feathers.controls.
#include <memory>
#include <typeindex>

#include "KitRegistration.h"
#include "feathers/controls/Button.h"
#include "feathers/controls/HProgressBar.h"
#include "feathers/controls/Label.h"
#include "feathers/controls/LayoutGroup.h"
#include "feathers/controls/ListView.h"
#include "feathers/controls/TabBar.h"
#include "feathers/controls/ToggleButton.h"
#include "runtime/Reflect.h"

namespace feathers::controls {

using runtime::arg;
using runtime::Array;
using runtime::ClassBuilder;
using runtime::Dynamic;
using runtime::Std;
using runtime::Type;

// An enumeration: its constructor names as static members, no instances of
// its own.
static void registerEnum(const char* name, std::type_index type, std::initializer_list<const char*> values) {
  // The class info has no constructor, and isInstance rejects every object.
  auto info = std::make_unique<runtime::ClassInfo>();
  info->name = name;
  info->isInstance = [](const runtime::Object&) { return false; };
  int i = 0;
  // Each name becomes a static variable whose value is its position: for ButtonState, UP is 0 and
  // DISABLED is 3.
  for (auto v : values) {
    auto m = runtime::makeMember(v, runtime::Member::Kind::Var, true);
    // i is captured by value, so each getter keeps its own position.
    m.get = [i](runtime::Object*) { return Dynamic(i); };
    info->members.push_back(std::move(m));
    ++i;
  }
  Type::registerClass(std::move(info), type);
}

// Registers the controls under their dotted names. Every control has FeathersControl as its parent
// except ToggleButton, whose parent Button is registered above before it is looked up by name.
void __registerPackage() {
  auto control = runtime::requireClass("feathers.core.FeathersControl");
  registerEnum("feathers.controls.ButtonState", typeid(ButtonState), {"UP", "HOVER", "DOWN", "DISABLED"});
  registerEnum("feathers.controls.ToggleButtonState", typeid(ToggleButtonState), {"UP", "HOVER", "DOWN", "DISABLED"});

  ClassBuilder<Label>("feathers.controls.Label", control)
      .property(
          "text", [](Label& c) { return Dynamic(c.get_text()); },
          [](Label& c, const Dynamic& v) { c.set_text(Std::text(v)); })
      .property(
          "textFormat", [](Label& c) { return Dynamic(c.get_textFormat()); },
          [](Label& c, const Dynamic& v) { c.set_textFormat(v.as<feathers::text::TextFormat>()); })
      .property(
          "wordWrap", [](Label& c) { return Dynamic(c.get_wordWrap()); },
          [](Label& c, const Dynamic& v) { c.set_wordWrap(v.asBool()); })
      .constructor([](const Array& a) { return Dynamic(Label::__new(Std::text(arg(a, 0)))); });

  ClassBuilder<HProgressBar>("feathers.controls.HProgressBar", control)
      .property(
          "value", [](HProgressBar& c) { return Dynamic(c.get_value()); },
          [](HProgressBar& c, const Dynamic& v) { c.set_value(v.asFloat()); })
      .property(
          "minimum", [](HProgressBar& c) { return Dynamic(c.get_minimum()); },
          [](HProgressBar& c, const Dynamic& v) { c.set_minimum(v.asFloat()); })
      .property(
          "maximum", [](HProgressBar& c) { return Dynamic(c.get_maximum()); },
          [](HProgressBar& c, const Dynamic& v) { c.set_maximum(v.asFloat()); })
      .constructor([](const Array& a) {
        // Missing or non-numeric arguments fall back to 0, 0 and 1, so a bar built with no
        // arguments spans 0 to 1 at value 0.
        double value = arg(a, 0).isNumber() ? arg(a, 0).asFloat() : 0;
        double minimum = arg(a, 1).isNumber() ? arg(a, 1).asFloat() : 0;
        double maximum = arg(a, 2).isNumber() ? arg(a, 2).asFloat() : 1;
        return Dynamic(HProgressBar::__new(value, minimum, maximum));
      });

  ClassBuilder<Button>("feathers.controls.Button", control)
      .property(
          "text", [](Button& c) { return Dynamic(c.get_text()); },
          [](Button& c, const Dynamic& v) { c.set_text(Std::text(v)); })
      .constructor([](const Array& a) { return Dynamic(Button::__new(Std::text(arg(a, 0)))); });

  ClassBuilder<ToggleButton>("feathers.controls.ToggleButton", runtime::requireClass("feathers.controls.Button"))
      .property(
          "selected", [](ToggleButton& c) { return Dynamic(c.get_selected()); },
          [](ToggleButton& c, const Dynamic& v) { c.set_selected(v.asBool()); })
      .constructor(
          [](const Array& a) { return Dynamic(ToggleButton::__new(Std::text(arg(a, 0)), arg(a, 1).asBool())); });

  // LayoutGroup takes no constructor arguments, and no properties are registered for it here.
  ClassBuilder<LayoutGroup>("feathers.controls.LayoutGroup", control).constructor([](const Array&) {
    return Dynamic(LayoutGroup::__new());
  });

  ClassBuilder<TabBar>("feathers.controls.TabBar", control)
      .property(
          "selectedIndex", [](TabBar& c) { return Dynamic(c.get_selectedIndex()); },
          [](TabBar& c, const Dynamic& v) { c.set_selectedIndex(v.asInt()); })
      .constructor(
          [](const Array& a) { return Dynamic(TabBar::__new(arg(a, 0).as<feathers::data::ArrayCollection>())); });

  ClassBuilder<ListView>("feathers.controls.ListView", control)
      .property(
          "selectedIndex", [](ListView& c) { return Dynamic(c.get_selectedIndex()); },
          [](ListView& c, const Dynamic& v) { c.set_selectedIndex(v.asInt()); })
      .property(
          "selectedItem", [](ListView& c) { return c.get_selectedItem(); },
          [](ListView& c, const Dynamic& v) { c.set_selectedItem(v); })
      .constructor(
          [](const Array& a) { return Dynamic(ListView::__new(arg(a, 0).as<feathers::data::ArrayCollection>())); });
}

}  // namespace feathers::controls
