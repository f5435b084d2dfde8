#include "feathers/controls/ListView.h"

#include <algorithm>

#include "feathers/controls/Button.h"
#include "feathers/controls/Label.h"
#include "feathers/controls/dataRenderers/LayoutGroupItemRenderer.h"
#include "feathers/events/TriggerEvent.h"
#include "feathers/themes/steel/DefaultSteelTheme.h"
#include "runtime/Std.h"

namespace feathers::controls {

using feathers::controls::dataRenderers::LayoutGroupItemRenderer;
using openfl::events::Event;
using openfl::events::Listener;

void ListView::__construct(const feathers::data::ArrayCollectionPtr& dataProvider,
                           const openfl::events::Listener& changeListener) {
  FeathersControl::__construct();
  itemToText = [](const runtime::Dynamic& item) { return runtime::Std::string(item); };
  set_dataProvider(dataProvider);
  if (changeListener) addEventListener(Event::CHANGE, changeListener);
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
  set_selectedIndex(-1);
  invalidate();
}

void ListView::set_itemRendererRecycler(const feathers::utils::DisplayObjectRecyclerPtr& v) {
  if (recycler_ == v) return;
  while (!rows_.empty()) {
    dropLastRow();
  }
  recycler_ = v;
  invalidate();
}

void ListView::set_selectedIndex(int v) {
  int length = dataProvider_ ? dataProvider_->get_length() : 0;
  if (v < -1 || v >= length) v = -1;
  if (selectedIndex_ == v) return;
  selectedIndex_ = v;
  invalidate();
  dispatchEvent(std::make_shared<Event>(Event::CHANGE));
}

runtime::Dynamic ListView::get_selectedItem() const {
  return selectedIndex_ >= 0 ? dataProvider_->get(selectedIndex_) : runtime::Dynamic();
}

void ListView::set_selectedItem(const runtime::Dynamic& item) {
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
  if (selectedIndex_ >= dataProvider_->get_length()) set_selectedIndex(-1);
  invalidate();
}

void ListView::row_onTrigger(const openfl::events::EventPtr& e) {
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
  double rowWidth = explicitWidth_.value_or(0);
  if (!explicitWidth_)
    for (auto& row : rows_) rowWidth = std::max(rowWidth, row->get_width());
  double y = 0;
  for (std::size_t i = 0; i < length; ++i) {
    auto& row = rows_[i];
    auto state = std::make_shared<feathers::data::ListViewItemState>();
    state->data = dataProvider_->get(static_cast<int>(i));
    state->index = static_cast<int>(i);
    state->selected = state->index == selectedIndex_;
    state->text = itemToText ? itemToText(state->data) : runtime::Std::string(state->data);
    state->enabled = enabled_;
    states_[i] = state;
    if (auto renderer = std::dynamic_pointer_cast<LayoutGroupItemRenderer>(row)) {
      renderer->set_data(state->data);
      renderer->set_index(state->index);
      renderer->set_selected(state->selected);
    }
    if (recycler_ && recycler_->update)
      recycler_->update(row, state);
    else
      defaultUpdate(row, state);
    row->removeEventListener(Event::RESIZE, Listener::bind(this, &ListView::row_onResize));
    row->set_width(rowWidth);
    row->set_x(0);
    row->set_y(y);
    y += row->get_height();
    row->addEventListener(Event::RESIZE, Listener::bind(this, &ListView::row_onResize));
  }
  saveMeasurements(rowWidth, y);
  showSkin(shownSkin_, backgroundSkin_);
}

}  // namespace feathers::controls
