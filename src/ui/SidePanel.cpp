/*
 * Lays out the product column and turns the selected product into a launch path. The constructor
 * draws the divider and builds the list with a recycler. The recycler's factory and its updater
 * agree on the child names "icon" and "text". The constructor then adds the logo button and calls
 * _resize to fit everything to the stage's height. The remembered icon size and the blank bitmap
 * for missing icons are static, so all renderers share them.
 */
#include "ui/SidePanel.h"

#include <algorithm>

#include "feathers/controls/Label.h"
#include "feathers/controls/dataRenderers/LayoutGroupItemRenderer.h"
#include "feathers/data/ArrayCollection.h"
#include "feathers/graphics/FillStyle.h"
#include "feathers/layout/HorizontalLayout.h"
#include "feathers/skins/RectangleSkin.h"
#include "feathers/text/TextFormat.h"
#include "feathers/utils/DisplayObjectRecycler.h"
#include "openfl/Lib.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/Stage.h"
#include "openfl/filesystem/File.h"
#include "openfl/utils/Assets.h"
#include "runtime/Reflect.h"
#include "runtime/Std.h"
#include "runtime/Thrown.h"

namespace ui {

using feathers::controls::ToggleButtonState;
using feathers::controls::dataRenderers::LayoutGroupItemRenderer;
using feathers::graphics::FillStyle;
using feathers::skins::RectangleSkin;

static const std::string INVALID_CAST = "Invalid Cast";

// Used as the list's itemToText, so each product object needs a "text" field.
static std::string productItemToText(const runtime::Dynamic& item) {
  return runtime::Std::string(runtime::Reflect::field(item, "text"));
}

static openfl::display::DisplayObjectPtr createProductRenderer() {
  auto renderer = LayoutGroupItemRenderer::__new();
  // Alpha 0 keeps the resting background invisible. Hovering shows mid grey, and a selected row
  // shows darker grey, hovered or not.
  renderer->set_backgroundSkin(RectangleSkin::__new(FillStyle::SolidColor(0x000000, 0)));
  renderer->setSkinForState(ToggleButtonState::HOVER(false), RectangleSkin::__new(FillStyle::SolidColor(0x8B8B8B)));
  renderer->setSkinForState(ToggleButtonState::UP(true), RectangleSkin::__new(FillStyle::SolidColor(0x666666)));
  renderer->setSkinForState(ToggleButtonState::HOVER(true), RectangleSkin::__new(FillStyle::SolidColor(0x666666)));
  auto layout = std::make_shared<feathers::layout::HorizontalLayout>();
  layout->gap = 6;
  layout->paddingTop = 4;
  layout->paddingBottom = 4;
  layout->paddingLeft = 6;
  layout->paddingRight = 6;
  renderer->set_layout(layout);

  auto icon = openfl::display::Bitmap::__new(nullptr, std::nullopt, true);
  // These names are how updateProductRenderer finds the children; renaming one side alone makes
  // every update throw.
  icon->name = "icon";
  renderer->addChild(icon);

  auto text = feathers::controls::Label::__new();
  text->set_wordWrap(true);
  text->name = "text";
  // Word wrap breaks a long name onto more lines. Padding 6, a 30-wide icon, gap 6, text 126 and
  // padding 6 make 174 of the list's 188.
  text->set_width(126);
  text->set_textFormat(std::make_shared<feathers::text::TextFormat>(std::string("_sans"), 15, 0xFFFFFFu));
  renderer->addChild(text);
  return renderer;
}

static void updateProductRenderer(const openfl::display::DisplayObjectPtr& renderer,
                                  const feathers::data::ListViewItemStatePtr& state) {
  auto container = std::dynamic_pointer_cast<openfl::display::DisplayObjectContainer>(renderer);
  auto text =
      container ? std::dynamic_pointer_cast<feathers::controls::Label>(container->getChildByName("text")) : nullptr;
  auto icon =
      container ? std::dynamic_pointer_cast<openfl::display::Bitmap>(container->getChildByName("icon")) : nullptr;
  if (!text || !icon) throw runtime::Thrown(INVALID_CAST);
  text->set_text(state->text);
  // A product whose icon the asset store does not hold shows an empty
  // space of an icon's size, so that its text lines up with the others.
  static int iconWidth = 30, iconHeight = 30;  // the launcher's own icons, until one is seen
  try {
    auto data =
        openfl::utils::Assets::getBitmapData(runtime::Std::string(runtime::Reflect::field(state->data, "icon")));
    // Only a non-empty picture updates the remembered size. For example, after a 32 by 32 icon,
    // each missing icon gets a 32 by 32 blank.
    if (data && data->get_width() > 0 && data->get_height() > 0) {
      iconWidth = data->get_width();
      iconHeight = data->get_height();
    }
    icon->set_bitmapData(data);
  } catch (const runtime::Thrown&) {
    static openfl::display::BitmapDataPtr blank;
    // The blank is reused across rows and rebuilt only when the remembered size changes. It is
    // fully transparent, since transparency is on and the fill is 0.
    if (!blank || blank->get_width() != iconWidth || blank->get_height() != iconHeight)
      blank = openfl::display::BitmapData::__new(iconWidth, iconHeight, true, 0);
    icon->set_bitmapData(blank);
  }
}

static int rootStageHeight() {
  auto stage = openfl::Lib::current ? openfl::Lib::current->get_stage() : nullptr;
  return stage ? stage->get_stageHeight() : 0;
}

void SidePanel::__construct() {
  Sprite::__construct();
  set_y(46);
  _divider = openfl::display::Shape::__new();
  _divider->get_graphics().beginFill(0xC4C4C4);
  // Drawn 1 by 2 and then stretched by set_height in _resize into a one-pixel vertical line.
  _divider->get_graphics().drawRect(0, 0, 1, 2);
  _divider->set_x(200);
  addChild(_divider);

  _productList = feathers::controls::ListView::__new(std::make_shared<feathers::data::ArrayCollection>());
  _productList->set_width(188);
  _productList->set_x(6);
  _productList->set_y(6);
  _productList->set_backgroundSkin(nullptr);
  _productList->itemToText = productItemToText;
  addChild(_productList);

  auto recycler = feathers::utils::DisplayObjectRecycler::withFunction(createProductRenderer);
  recycler->update = updateProductRenderer;
  _productList->set_itemRendererRecycler(recycler);

  auto logo = openfl::display::Bitmap::__new(openfl::utils::Assets::getBitmapData(LOGO), std::nullopt, true);
  logo->set_scaleY(0.6);
  logo->set_scaleX(0.6);

  _footer = feathers::controls::Button::__new();
  _footer->set_backgroundSkin(logo);
  _footer->buttonMode = true;
  _footer->useHandCursor = true;
  // Validates now so that get_width reflects the logo skin at scale 0.6. The button is then
  // centred on x 100, the middle of the column.
  _footer->validateNow();
  _footer->set_x(100 - _footer->get_width() * 0.5);
  addChild(_footer);
  _resize();
}

void SidePanel::addProduct(const runtime::Dynamic& product) {
  _productList->get_dataProvider()->add(product);
  // Every add selects index 0 again, so any selection made before the add is lost.
  _productList->set_selectedIndex(0);
}

std::string SidePanel::getCurrentLaunchPath() {
  if (_productList->get_selectedIndex() <= -1) return "";
  auto storage = openfl::filesystem::File::applicationStorageDirectory()->get_nativePath();
  // For example, an exe of "game/run.exe" gives the storage folder's native path followed by
  // "/data/game/run.exe".
  return storage + "/data/" + runtime::Std::string(runtime::Reflect::field(_productList->get_selectedItem(), "exe"));
}

// The panel's height is measured as at construction, with the logo at the
// top and the list not counted, so that a lower stage (a restore after
// maximise) gives the lower layout again instead of the old one.
void SidePanel::_resize() {
  // With the panel at y 46, a 600 high stage gives a 522 long line ending 32 above the bottom.
  _divider->set_height(rootStageHeight() - 78);
  _footer->set_y(0);
  // The divider sits at y 0, so this takes the longer of the line and the logo button.
  double height = std::max(_divider->get_y() + _divider->get_height(), _footer->get_height());
  _footer->set_y(height - _footer->get_height() - 16);
  // The list runs from y 6 down to the button's top. With height 522 and a 40 high button, the
  // button sits at 466 and the list is 460 high.
  _productList->set_height(_footer->get_y() - 6);
}

void SidePanel::__register() {
  using runtime::Dynamic;
  // Registers the fields and the three methods by name; the constructor ignores its arguments.
  runtime::ClassBuilder<SidePanel>("ui.SidePanel", runtime::requireClass("openfl.display.Sprite"))
      .var("_divider", &SidePanel::_divider)
      .var("_footer", &SidePanel::_footer)
      .var("_productList", &SidePanel::_productList)
      .method("addProduct", 1,
              [](SidePanel& p, const runtime::Array& a) {
                p.addProduct(runtime::arg(a, 0));
                return Dynamic();
              })
      .method("getCurrentLaunchPath", 0,
              [](SidePanel& p, const runtime::Array&) { return Dynamic(p.getCurrentLaunchPath()); })
      .method("_resize", 0,
              [](SidePanel& p, const runtime::Array&) {
                p._resize();
                return Dynamic();
              })
      .constructor([](const runtime::Array&) { return Dynamic(SidePanel::__new()); });
}

}  // namespace ui
