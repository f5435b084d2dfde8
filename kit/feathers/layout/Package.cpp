// Registers the classes of the package feathers.layout.
#include "KitRegistration.h"
#include "feathers/layout/HorizontalLayout.h"
#include "runtime/Reflect.h"

namespace feathers::layout {

void __registerPackage() {
  // The settings are plain bound fields read at each layout pass. The align strings are compared
  // with the constants, so an unknown value acts as top or left: verticalAlign "centre" places
  // every item at paddingTop.
  runtime::ClassBuilder<HorizontalLayout>("feathers.layout.HorizontalLayout")
      .var("gap", &HorizontalLayout::gap)
      .var("paddingTop", &HorizontalLayout::paddingTop)
      .var("paddingRight", &HorizontalLayout::paddingRight)
      .var("paddingBottom", &HorizontalLayout::paddingBottom)
      .var("paddingLeft", &HorizontalLayout::paddingLeft)
      .var("verticalAlign", &HorizontalLayout::verticalAlign)
      .var("horizontalAlign", &HorizontalLayout::horizontalAlign)
      .constructor([](const runtime::Array&) { return runtime::Dynamic(std::make_shared<HorizontalLayout>()); });
}

}  // namespace feathers::layout
