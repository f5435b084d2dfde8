/*
 * Places items in one row. A first pass sums widths with gaps and takes the tallest height. A
 * given width or height overrides the padded content size. A second pass positions each item,
 * shifting the row when there is spare width and aligning each item within the inner height.
 */
#include "feathers/layout/HorizontalLayout.h"

#include <algorithm>

namespace feathers::layout {

LayoutBoundsResult HorizontalLayout::layout(const std::vector<openfl::display::DisplayObjectPtr>& items,
                                            std::optional<double> explicitWidth,
                                            std::optional<double> explicitHeight) {
  double contentWidth = 0, contentHeight = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Gap only between items: widths 40 and 60 with gap 10 give 110.
    contentWidth += items[i]->get_width() + (i ? gap : 0);
    contentHeight = std::max(contentHeight, items[i]->get_height());
  }
  LayoutBoundsResult r;
  r.width = explicitWidth.value_or(paddingLeft + contentWidth + paddingRight);
  r.height = explicitHeight.value_or(paddingTop + contentHeight + paddingBottom);
  double innerHeight = r.height - paddingTop - paddingBottom;
  double x = paddingLeft;
  double spare = r.width - paddingLeft - paddingRight - contentWidth;
  // Spare width is shared out only when positive, so an overfull row starts at paddingLeft.
  if (spare > 0 && horizontalAlign == CENTER) x += spare / 2;
  if (spare > 0 && horizontalAlign == RIGHT) x += spare;
  for (auto& item : items) {
    if (verticalAlign == JUSTIFY) item->set_height(innerHeight);
    double h = item->get_height();
    double y = paddingTop;
    if (verticalAlign == MIDDLE) y += (innerHeight - h) / 2;
    if (verticalAlign == BOTTOM) y += innerHeight - h;
    item->set_x(x);
    item->set_y(y);
    x += item->get_width() + gap;
  }
  return r;
}

}  // namespace feathers::layout
