/*
 * A horizontal bar of tabs kept in step with a data provider. update adds or removes tabs to match
 * the provider's length, writes each item's text and selection into its tab, and lets the
 * horizontal layout place the tabs to measure the bar. The bar holds the selection: tabs report
 * triggers and the bar picks the index. It keeps a tab selected while there are items, both when
 * the provider is set and when it changes. The provider's change events are listened to until the
 * provider is replaced or the bar is destroyed.
 */
#include "feathers/controls/TabBar.h"

#include "feathers/events/TriggerEvent.h"
#include "feathers/themes/steel/DefaultSteelTheme.h"
#include "runtime/Std.h"

namespace feathers::controls {

using openfl::events::Event;
using openfl::events::Listener;

void TabBar::__construct(const feathers::data::ArrayCollectionPtr& dataProvider,
                         const openfl::events::Listener& changeListener) {
  FeathersControl::__construct();
  layout = std::make_shared<feathers::layout::HorizontalLayout>();
  // The gap comes from the theme; the layout object is public, so it can be adjusted afterwards.
  layout->gap = feathers::themes::steel::DefaultSteelTheme::TAB_GAP;
  itemToText = [](const runtime::Dynamic& item) { return runtime::Std::string(item); };
  set_dataProvider(dataProvider);
  if (changeListener) addEventListener(Event::CHANGE, changeListener);
}

TabBar::~TabBar() {
  if (dataProvider_)
    dataProvider_->removeEventListener(Event::CHANGE, Listener::bind(this, &TabBar::dataProvider_onChange));
}

void TabBar::set_dataProvider(const feathers::data::ArrayCollectionPtr& v) {
  if (dataProvider_ == v) return;
  auto listener = Listener::bind(this, &TabBar::dataProvider_onChange);
  if (dataProvider_) dataProvider_->removeEventListener(Event::CHANGE, listener);
  dataProvider_ = v;
  if (dataProvider_) dataProvider_->addEventListener(Event::CHANGE, listener);
  // A tab bar always has a tab selected while it has tabs.
  int length = dataProvider_ ? dataProvider_->get_length() : 0;
  // The current index is kept if it fits the new provider; otherwise it becomes 0. For example,
  // index 4 with 3 items becomes 0, and an empty provider gives -1.
  int index = length == 0 ? -1 : (selectedIndex_ >= 0 && selectedIndex_ < length ? selectedIndex_ : 0);
  // invalidate is called first because set_selectedIndex returns without invalidating when the
  // index stays the same, and the tabs still need to follow the new items.
  invalidate();
  set_selectedIndex(index);
}

void TabBar::set_tabRecycler(const feathers::utils::DisplayObjectRecyclerPtr& v) {
  if (tabRecycler_ == v) return;
  // The tabs are destroyed by the recycler that made them before the new recycler is stored.
  dropTabs();
  tabRecycler_ = v;
  invalidate();
}

void TabBar::set_selectedIndex(int v) {
  int length = dataProvider_ ? dataProvider_->get_length() : 0;
  if (v < -1 || v >= length) v = -1;
  // When the index is unchanged, there is neither an invalidate nor a change event.
  if (selectedIndex_ == v) return;
  selectedIndex_ = v;
  invalidate();
  dispatchEvent(std::make_shared<Event>(Event::CHANGE));
}

runtime::Dynamic TabBar::get_selectedItem() const {
  return selectedIndex_ >= 0 ? dataProvider_->get(selectedIndex_) : runtime::Dynamic();
}

void TabBar::set_backgroundSkin(const openfl::display::DisplayObjectPtr& v) {
  backgroundSkin_ = v;
  invalidate();
}

openfl::display::DisplayObjectPtr TabBar::__tabAt(int index) const {
  return index >= 0 && index < __tabCount() ? tabs_[static_cast<std::size_t>(index)] : nullptr;
}

void TabBar::dataProvider_onChange(const openfl::events::EventPtr&) {
  int length = dataProvider_->get_length();
  // An out-of-range selection, or no selection while items exist, becomes 0, or -1 if the provider
  // is empty.
  if (selectedIndex_ >= length || (selectedIndex_ < 0 && length > 0)) set_selectedIndex(length ? 0 : -1);
  invalidate();
}

void TabBar::tab_onTrigger(const openfl::events::EventPtr& e) {
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i] == e->currentTarget) set_selectedIndex(static_cast<int>(i));
}

void TabBar::dropTabs() {
  for (auto& tab : tabs_) {
    tab->removeEventListener(feathers::events::TriggerEvent::TRIGGER, Listener::bind(this, &TabBar::tab_onTrigger));
    if (tab->get_parent().get() == this) removeChild(tab);
    if (tabRecycler_ && tabRecycler_->destroy) tabRecycler_->destroy(tab);
  }
  tabs_.clear();
}

void TabBar::update() {
  std::size_t length = dataProvider_ ? static_cast<std::size_t>(dataProvider_->get_length()) : 0;
  // Extra tabs are removed from the end, with the same steps as dropTabs.
  while (tabs_.size() > length) {
    auto tab = tabs_.back();
    tabs_.pop_back();
    tab->removeEventListener(feathers::events::TriggerEvent::TRIGGER, Listener::bind(this, &TabBar::tab_onTrigger));
    if (tab->get_parent().get() == this) removeChild(tab);
    if (tabRecycler_ && tabRecycler_->destroy) tabRecycler_->destroy(tab);
  }
  while (tabs_.size() < length) {
    openfl::display::DisplayObjectPtr tab =
        tabRecycler_ && tabRecycler_->create ? tabRecycler_->create() : ToggleButton::__new();
    tab->addEventListener(feathers::events::TriggerEvent::TRIGGER, Listener::bind(this, &TabBar::tab_onTrigger));
    tabs_.push_back(tab);
    addChild(tab);
  }
  for (std::size_t i = 0; i < length; ++i) {
    auto state = std::make_shared<feathers::data::ListViewItemState>();
    state->data = dataProvider_->get(static_cast<int>(i));
    state->index = static_cast<int>(i);
    state->selected = state->index == selectedIndex_;
    state->text = itemToText ? itemToText(state->data) : runtime::Std::string(state->data);
    // The bar decides the selection; the tab only shows it.
    if (auto toggle = std::dynamic_pointer_cast<ToggleButton>(tabs_[i])) {
      // This is set on every update, so toggle buttons made by a recycler are not toggleable
      // either.
      toggle->toggleable = false;
      toggle->set_text(state->text);
      toggle->set_selected(state->selected);
    } else if (auto button = std::dynamic_pointer_cast<Button>(tabs_[i])) {
      button->set_text(state->text);
    }
    // The recycler's update runs after the defaults, so it can override the text and selection set
    // above.
    if (tabRecycler_ && tabRecycler_->update) tabRecycler_->update(tabs_[i], state);
  }
  // The layout places the tabs within any given size and returns the size it needs, which becomes
  // the bar's measurement.
  auto r = layout->layout(tabs_, explicitWidth_, explicitHeight_);
  saveMeasurements(r.width, r.height);
  showSkin(shownSkin_, backgroundSkin_);
}

}  // namespace feathers::controls
