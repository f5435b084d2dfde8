/*
 * A scrolling vertical list. It keeps one row display object per data provider item, fills each
 * row from a freshly built item state and stacks the rows top to bottom. Rows come from the
 * recycler's create or the theme's list row, and they leave through dropLastRow. Selection is
 * limited to the provider's range and dispatches change. Scrolling clamps scrollY_ to maxScrollY
 * and is shown through the scroll rectangle, the background's offset and an indicator shape.
 * rowTops_ and contentHeight_, filled by update, drive scrollToIndex and the wheel.
 */
#include "feathers/controls/ListView.h"

#include <algorithm>
#include <cmath>

#include "feathers/controls/Button.h"
#include "feathers/controls/Label.h"
#include "feathers/controls/dataRenderers/LayoutGroupItemRenderer.h"
#include "feathers/events/TriggerEvent.h"
#include "feathers/themes/steel/DefaultSteelTheme.h"
#include "openfl/events/MouseEvent.h"
#include "runtime/Std.h"

namespace feathers::controls {

using feathers::controls::dataRenderers::LayoutGroupItemRenderer;
using feathers::themes::steel::DefaultSteelTheme;
using openfl::events::Event;
using openfl::events::Listener;
using openfl::events::MouseEvent;

void ListView::__construct(const feathers::data::ArrayCollectionPtr& dataProvider,
                           const openfl::events::Listener& changeListener) {
  FeathersControl::__construct();
  // The default item text is the standard string form of the item; update falls back to the same
  // form if itemToText is cleared.
  itemToText = [](const runtime::Dynamic& item) { return runtime::Std::string(item); };
  indicator_ = openfl::display::Shape::__new();
  // The indicator starts hidden and is added as a child only once the list scrolls.
  indicator_->set_visible(false);
  set_dataProvider(dataProvider);
  if (changeListener) addEventListener(Event::CHANGE, changeListener);
  addEventListener(MouseEvent::MOUSE_WHEEL, Listener::bind(this, &ListView::self_onMouseWheel));
}

ListView::~ListView() {
  if (dataProvider_)
    dataProvider_->removeEventListener(Event::CHANGE, Listener::bind(this, &ListView::dataProvider_onChange));
}

void ListView::set_dataProvider(const feathers::data::ArrayCollectionPtr& v) {
  if (dataProvider_ == v) return;
  auto listener = Listener::bind(this, &ListView::dataProvider_onChange);
  if (dataProvider_) dataProvider_->removeEventListener(Event::CHANGE, listener);
  dataProvider_ = v;
  if (dataProvider_) dataProvider_->addEventListener(Event::CHANGE, listener);
  // A new provider clears the selection; this dispatches change only if an index was selected.
  set_selectedIndex(-1);
  invalidate();
}

void ListView::set_itemRendererRecycler(const feathers::utils::DisplayObjectRecyclerPtr& v) {
  if (recycler_ == v) return;
  // Rows are dropped before the new recycler is stored, so each row is reset and destroyed by the
  // recycler that made it.
  while (!rows_.empty()) {
    dropLastRow();
  }
  recycler_ = v;
  invalidate();
}

void ListView::set_selectedIndex(int v) {
  int length = dataProvider_ ? dataProvider_->get_length() : 0;
  // Anything outside 0 to length-1 becomes -1: with 3 items, both 3 and -5 deselect.
  if (v < -1 || v >= length) v = -1;
  if (selectedIndex_ == v) {
    // Setting the same index still scrolls it into view, but dispatches no change event.
    scrollToIndex(v);
    return;
  }
  selectedIndex_ = v;
  invalidate();
  scrollToIndex(v);
  dispatchEvent(std::make_shared<Event>(Event::CHANGE));
}

double ListView::get_maxScrollY() const { return std::max(0.0, contentHeight_ - actualHeight_); }

void ListView::set_scrollY(double v) {
  v = std::clamp(v, 0.0, get_maxScrollY());
  if (v == scrollY_) return;
  scrollY_ = v;
  showScrollPosition();
}

void ListView::scrollToIndex(int index) {
  // Validating first makes rowTops_ and contentHeight_ match the current items.
  validateNow();
  if (index < 0 || index >= static_cast<int>(rowTops_.size())) return;
  auto i = static_cast<std::size_t>(index);
  double top = rowTops_[i];
  // The last row's bottom is the content height.
  double bottom = i + 1 < rowTops_.size() ? rowTops_[i + 1] : contentHeight_;
  if (top < scrollY_)
    set_scrollY(top);
  else if (bottom > scrollY_ + actualHeight_)
    set_scrollY(std::min(top, bottom - actualHeight_));
}

// One notch moves the view to the next row's top (or back to the previous
// one); the last position may end between two rows tops, at the bottom.
void ListView::self_onMouseWheel(const openfl::events::EventPtr& e) {
  auto wheel = std::dynamic_pointer_cast<MouseEvent>(e);
  if (!wheel || wheel->delta == 0 || get_maxScrollY() <= 0) return;
  double y = scrollY_;
  for (int n = std::abs(wheel->delta); n > 0; --n) {
    if (wheel->delta < 0) {
      // upper_bound past y + 0.5 finds the first row top clearly below the view's top, and the
      // half pixel absorbs rounding. With tops 0, 20 and 40, y 20 goes to 40.
      auto next = std::upper_bound(rowTops_.begin(), rowTops_.end(), y + 0.5);
      y = next == rowTops_.end() ? get_maxScrollY() : std::min(*next, get_maxScrollY());
    } else {
      auto prev = std::lower_bound(rowTops_.begin(), rowTops_.end(), y - 0.5);
      // lower_bound, then the previous entry, gives the last row top clearly above y. With tops 0,
      // 20 and 40, y 40 gives 20, and y 50 (the bottom, between tops) gives 40.
      y = prev == rowTops_.begin() ? 0 : *std::prev(prev);
    }
  }
  set_scrollY(y);
}

void ListView::showScrollPosition() {
  bool clipped = explicitHeight_.has_value();
  // Only a list with a given height clips. The rectangle starts at scrollY_, so rows above it are
  // out of view.
  set_scrollRect(clipped ? std::optional<openfl::geom::Rectangle>({0, scrollY_, actualWidth_, actualHeight_})
                         : std::nullopt);
  // The background stays in view while the rows move under it.
  if (shownSkin_) shownSkin_->set_y(scrollY_);
  bool scrolls = clipped && contentHeight_ > actualHeight_ && actualHeight_ > 0;
  indicator_->set_visible(scrolls);
  if (!scrolls) return;
  // The indicator's height follows the visible fraction of the content, but it is never below the
  // theme minimum: a view of 100 over content of 400 gives 25.
  double h = std::max(DefaultSteelTheme::SCROLL_INDICATOR_MIN_HEIGHT, actualHeight_ * actualHeight_ / contentHeight_);
  h = std::min(h, actualHeight_);
  double travel = actualHeight_ - h;
  auto& g = indicator_->get_graphics();
  g.clear();
  g.beginFill(DefaultSteelTheme::SCROLL_INDICATOR_COLOR);
  g.drawRect(0, 0, DefaultSteelTheme::SCROLL_INDICATOR_WIDTH, h);
  g.endFill();
  indicator_->set_x(actualWidth_ - DefaultSteelTheme::SCROLL_INDICATOR_WIDTH);
  // The indicator is placed in content coordinates, offset by scrollY_, and moves along the travel
  // in proportion. At half of maxScrollY, it sits halfway down the view.
  indicator_->set_y(scrollY_ + travel * scrollY_ / get_maxScrollY());
  // Re-adding moves the indicator to the top of the child list, so rows added later do not cover
  // it.
  if (indicator_->get_parent().get() != this || getChildIndex(indicator_) != get_numChildren() - 1)
    addChild(indicator_);
}

runtime::Dynamic ListView::get_selectedItem() const {
  return selectedIndex_ >= 0 ? dataProvider_->get(selectedIndex_) : runtime::Dynamic();
}

void ListView::set_selectedItem(const runtime::Dynamic& item) {
  // The index from indexOf is passed through set_selectedIndex, which turns any out-of-range index
  // into -1.
  set_selectedIndex(dataProvider_ ? dataProvider_->indexOf(item) : -1);
}

void ListView::set_backgroundSkin(const openfl::display::DisplayObjectPtr& v) {
  backgroundSkin_ = v;
  invalidate();
}

openfl::display::DisplayObjectPtr ListView::__rowAt(int index) const {
  return index >= 0 && index < __rowCount() ? rows_[static_cast<std::size_t>(index)] : nullptr;
}

void ListView::dataProvider_onChange(const openfl::events::EventPtr&) {
  // If the provider shrinks past the selection, the selection is cleared. A selection still in
  // range is kept by index, even if its item moved.
  if (selectedIndex_ >= dataProvider_->get_length()) set_selectedIndex(-1);
  invalidate();
}

void ListView::row_onTrigger(const openfl::events::EventPtr& e) {
  // Triggers are ignored while the list is not selectable or is disabled.
  if (!selectable || !enabled_) return;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i] == e->currentTarget) set_selectedIndex(static_cast<int>(i));
}

void ListView::row_onResize(const openfl::events::EventPtr&) { invalidate(); }

void ListView::dropLastRow() {
  auto row = rows_.back();
  auto state = states_.back();
  rows_.pop_back();
  states_.pop_back();
  row->removeEventListener(feathers::events::TriggerEvent::TRIGGER, Listener::bind(this, &ListView::row_onTrigger));
  row->removeEventListener(Event::RESIZE, Listener::bind(this, &ListView::row_onResize));
  // The row hears which item it gives up.
  if (recycler_ && recycler_->reset && state) recycler_->reset(row, state);
  if (row->get_parent().get() == this) removeChild(row);
  // Without a destroy function, the row is only detached.
  if (recycler_ && recycler_->destroy) recycler_->destroy(row);
}

// Without an update function of the recycler, a row shows the item's text.
static void defaultUpdate(const openfl::display::DisplayObjectPtr& row,
                          const feathers::data::ListViewItemStatePtr& state) {
  if (auto button = std::dynamic_pointer_cast<Button>(row)) {
    button->set_text(state->text);
  } else if (auto group = std::dynamic_pointer_cast<openfl::display::DisplayObjectContainer>(row)) {
    if (auto label = std::dynamic_pointer_cast<Label>(group->getChildByName("text"))) label->set_text(state->text);
  }
}

void ListView::update() {
  std::size_t length = dataProvider_ ? static_cast<std::size_t>(dataProvider_->get_length()) : 0;
  // Rows are reused by position. Only the count changes here, and every remaining row gets a new
  // state below.
  while (rows_.size() > length) {
    dropLastRow();
  }
  while (rows_.size() < length) {
    openfl::display::DisplayObjectPtr row = recycler_ && recycler_->create
                                                ? recycler_->create()
                                                : feathers::themes::steel::DefaultSteelTheme::listRow();
    row->addEventListener(feathers::events::TriggerEvent::TRIGGER, Listener::bind(this, &ListView::row_onTrigger));
    rows_.push_back(row);
    states_.push_back(nullptr);
    addChild(row);
  }
  // Without a given width, every row is made as wide as the widest row.
  double rowWidth = explicitWidth_.value_or(0);
  if (!explicitWidth_)
    for (auto& row : rows_) rowWidth = std::max(rowWidth, row->get_width());
  double y = 0;
  rowTops_.assign(length, 0);
  for (std::size_t i = 0; i < length; ++i) {
    auto& row = rows_[i];
    auto state = std::make_shared<feathers::data::ListViewItemState>();
    state->data = dataProvider_->get(static_cast<int>(i));
    state->index = static_cast<int>(i);
    state->selected = state->index == selectedIndex_;
    state->text = itemToText ? itemToText(state->data) : runtime::Std::string(state->data);
    state->enabled = enabled_;
    states_[i] = state;
    // Item renderers also receive the data, index and selection directly, before the recycler's
    // update runs.
    if (auto renderer = std::dynamic_pointer_cast<LayoutGroupItemRenderer>(row)) {
      renderer->set_data(state->data);
      renderer->set_index(state->index);
      renderer->set_selected(state->selected);
    }
    if (recycler_ && recycler_->update)
      recycler_->update(row, state);
    else
      defaultUpdate(row, state);
    // The resize listener is off while the row is resized and moved, so these changes do not
    // invalidate the list again. It is added back afterwards.
    row->removeEventListener(Event::RESIZE, Listener::bind(this, &ListView::row_onResize));
    row->set_width(rowWidth);
    row->set_x(0);
    row->set_y(y);
    rowTops_[i] = y;
    y += row->get_height();
    row->addEventListener(Event::RESIZE, Listener::bind(this, &ListView::row_onResize));
  }
  contentHeight_ = y;
  saveMeasurements(rowWidth, y);
  showSkin(shownSkin_, backgroundSkin_);
  // scrollY_ is clamped to the new content height, for example after items are removed.
  scrollY_ = std::clamp(scrollY_, 0.0, get_maxScrollY());
  showScrollPosition();
}

}  // namespace feathers::controls
