#pragma once
// A vertical list of rows, one per item of its data provider, each as wide
// as the list. Clicking a row selects it and dispatches "change".
//
// Given a height, the list clips its rows to its bounds and scrolls: the
// mouse wheel moves by whole rows, a thin indicator at the right edge shows
// where the view is while the rows are taller than it, and a row selected
// by index is scrolled into view. Without a height it is as tall as its
// rows. It has no background of its own unless it is given one.

#include <functional>
#include <string>
#include <vector>

#include "feathers/core/FeathersControl.h"
#include "feathers/data/ArrayCollection.h"
#include "feathers/utils/DisplayObjectRecycler.h"
#include "openfl/display/Shape.h"

namespace feathers::controls {

class ListView : public feathers::core::FeathersControl {
public:
  SNS_FEATHERS_NEW(ListView)
  void __construct(const feathers::data::ArrayCollectionPtr& dataProvider = nullptr,
                   const openfl::events::Listener& changeListener = nullptr);
  ~ListView() override;

  feathers::data::ArrayCollectionPtr get_dataProvider() const { return dataProvider_; }
  void set_dataProvider(const feathers::data::ArrayCollectionPtr& v);
  feathers::utils::DisplayObjectRecyclerPtr get_itemRendererRecycler() const { return recycler_; }
  // Rows made by the previous recycler are dropped and made again.
  void set_itemRendererRecycler(const feathers::utils::DisplayObjectRecyclerPtr& v);
  int get_selectedIndex() const { return selectedIndex_; }
  // -1 or an index of the data provider; dispatches "change" when it changes.
  void set_selectedIndex(int v);
  runtime::Dynamic get_selectedItem() const;
  void set_selectedItem(const runtime::Dynamic& item);
  bool selectable = true;
  std::function<std::string(const runtime::Dynamic&)> itemToText;
  openfl::display::DisplayObjectPtr get_backgroundSkin() const { return backgroundSkin_; }
  void set_backgroundSkin(const openfl::display::DisplayObjectPtr& v);

  // How far the rows are scrolled up, from 0 to maxScrollY.
  double get_scrollY() const { return scrollY_; }
  void set_scrollY(double v);
  double get_maxScrollY() const;
  // Scrolls the least that shows the whole row of an index.
  void scrollToIndex(int index);

  int __rowCount() const { return static_cast<int>(rows_.size()); }
  openfl::display::DisplayObjectPtr __rowAt(int index) const;
  openfl::display::DisplayObjectPtr __scrollIndicator() const { return indicator_; }

  void dataProvider_onChange(const openfl::events::EventPtr& e);
  void row_onTrigger(const openfl::events::EventPtr& e);
  void row_onResize(const openfl::events::EventPtr& e);
  void self_onMouseWheel(const openfl::events::EventPtr& e);

protected:
  void update() override;

private:
  void dropLastRow();
  // The clip, the background and the indicator for the scroll position.
  void showScrollPosition();

  feathers::data::ArrayCollectionPtr dataProvider_;
  feathers::utils::DisplayObjectRecyclerPtr recycler_;
  int selectedIndex_ = -1;
  openfl::display::DisplayObjectPtr backgroundSkin_, shownSkin_;
  std::vector<openfl::display::DisplayObjectPtr> rows_;
  // What each row was last given, for the recycler's reset.
  std::vector<feathers::data::ListViewItemStatePtr> states_;
  // Where each row starts and how tall all rows are together.
  std::vector<double> rowTops_;
  double contentHeight_ = 0;
  double scrollY_ = 0;
  std::shared_ptr<openfl::display::Shape> indicator_;
};
using ListViewPtr = std::shared_ptr<ListView>;

}  // namespace feathers::controls
