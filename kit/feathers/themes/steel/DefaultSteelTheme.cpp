/*
 * Builds the steel theme's default objects. Each call returns a new text format, skin or list row,
 * so no two controls share one. Skins are RectangleSkin fills in the theme's color constants;
 * buttons also get a one-pixel border.
 */
#include "feathers/themes/steel/DefaultSteelTheme.h"

#include "feathers/controls/Label.h"
#include "feathers/controls/dataRenderers/LayoutGroupItemRenderer.h"
#include "feathers/layout/HorizontalLayout.h"
#include "feathers/skins/RectangleSkin.h"

namespace feathers::themes::steel {

using feathers::graphics::FillStyle;
using feathers::graphics::LineStyle;
using feathers::skins::RectangleSkin;

feathers::text::TextFormatPtr DefaultSteelTheme::textFormat() {
  // Only font, size and color are set; the other format values stay empty.
  return std::make_shared<feathers::text::TextFormat>(std::string("_sans"), TEXT_SIZE, TEXT_COLOR);
}

openfl::display::DisplayObjectPtr DefaultSteelTheme::progressTrackSkin() {
  return RectangleSkin::__new(FillStyle::SolidColor(PROGRESS_TRACK_COLOR));
}

openfl::display::DisplayObjectPtr DefaultSteelTheme::progressFillSkin() {
  return RectangleSkin::__new(FillStyle::SolidColor(PROGRESS_FILL_COLOR));
}

openfl::display::DisplayObjectPtr DefaultSteelTheme::buttonSkin() {
  return RectangleSkin::__new(FillStyle::SolidColor(BUTTON_COLOR), LineStyle::SolidColor(1, BUTTON_BORDER_COLOR));
}

openfl::display::DisplayObjectPtr DefaultSteelTheme::listRow() {
  using feathers::controls::ToggleButtonState;
  auto row = feathers::controls::dataRenderers::LayoutGroupItemRenderer::__new();
  // Three states get skins here: hover when not selected, and up and hover when selected. Both
  // selected states use the selection color, so moving the pointer does not change how a selected
  // row looks.
  row->setSkinForState(ToggleButtonState::HOVER(false), RectangleSkin::__new(FillStyle::SolidColor(ROW_HOVER_COLOR)));
  row->setSkinForState(ToggleButtonState::UP(true), RectangleSkin::__new(FillStyle::SolidColor(ROW_SELECTED_COLOR)));
  row->setSkinForState(ToggleButtonState::HOVER(true),
                       RectangleSkin::__new(FillStyle::SolidColor(ROW_SELECTED_COLOR)));
  auto layout = std::make_shared<feathers::layout::HorizontalLayout>();
  // The paddings are 4 pixels top and bottom and 6 left and right around the row's content.
  layout->paddingTop = layout->paddingBottom = ROW_PADDING_Y;
  layout->paddingLeft = layout->paddingRight = ROW_PADDING_X;
  row->set_layout(layout);
  // The row's only child is this label, added after the layout is set.
  auto label = feathers::controls::Label::__new();
  label->name = "text";
  row->addChild(label);
  return row;
}

}  // namespace feathers::themes::steel
