#pragma once
// The components' default look, for whatever a program does not style
// itself: grey text, a grey progress track with a blue fill, paddings for
// buttons and tabs, and a list row that lights up under the pointer and
// when selected.

#include <cstdint>
#include <memory>

#include "feathers/text/TextFormat.h"
#include "openfl/display/DisplayObject.h"

namespace feathers::themes::steel {

class DefaultSteelTheme {
public:
  static constexpr std::uint32_t TEXT_COLOR = 0x808080;
  static constexpr double TEXT_SIZE = 14;
  static constexpr std::uint32_t PROGRESS_TRACK_COLOR = 0x5A5A5A;
  static constexpr std::uint32_t PROGRESS_FILL_COLOR = 0x3399FF;
  static constexpr double PROGRESS_WIDTH = 200, PROGRESS_HEIGHT = 8;
  static constexpr std::uint32_t BUTTON_COLOR = 0x4A4A4A;
  static constexpr std::uint32_t BUTTON_BORDER_COLOR = 0x2E2E2E;
  static constexpr double BUTTON_PADDING_X = 10, BUTTON_PADDING_Y = 4, BUTTON_GAP = 4;
  static constexpr double TAB_GAP = 0;
  static constexpr std::uint32_t ROW_HOVER_COLOR = 0x4A4A4A;
  static constexpr std::uint32_t ROW_SELECTED_COLOR = 0x3399FF;
  static constexpr double ROW_PADDING_X = 6, ROW_PADDING_Y = 4;
  // The thin bar at a scrolling list's right edge.
  static constexpr std::uint32_t SCROLL_INDICATOR_COLOR = 0x8B8B8B;
  static constexpr double SCROLL_INDICATOR_WIDTH = 3, SCROLL_INDICATOR_MIN_HEIGHT = 12;

  // A new text format of the theme's text.
  static feathers::text::TextFormatPtr textFormat();
  static openfl::display::DisplayObjectPtr progressTrackSkin();
  static openfl::display::DisplayObjectPtr progressFillSkin();
  static openfl::display::DisplayObjectPtr buttonSkin();
  // A list row with a label named "text".
  static openfl::display::DisplayObjectPtr listRow();
};

}  // namespace feathers::themes::steel
