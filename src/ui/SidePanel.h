#pragma once
// The product column left of the main panel: the list of products, a grey
// line at x 200 down to the stage's bottom, and the maker's logo as a
// button at the column's foot.

#include <string>

#include "feathers/controls/Button.h"
#include "feathers/controls/ListView.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"

namespace ui {

class SidePanel : public openfl::display::Sprite {
public:
  inline static const std::string LOGO = "img/orlune-logo-white.png";

  SNS_KIT_NEW(SidePanel)
  void __construct();

  std::shared_ptr<openfl::display::Shape> _divider;
  std::shared_ptr<feathers::controls::Button> _footer;
  std::shared_ptr<feathers::controls::ListView> _productList;

  // Appends a product ({text, icon, exe}) and selects the first product.
  void addProduct(const runtime::Dynamic& product);
  // The selected product's executable below the storage folder's data
  // folder; "" when nothing is selected.
  std::string getCurrentLaunchPath();
  void _resize();

  static void __register();
};

}  // namespace ui
