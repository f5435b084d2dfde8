#pragma once
// A vertical list of rows, one per item of its data provider, each as wide
// as the list. Clicking a row selects it and dispatches "change".
//
// The list shows every row; it neither clips nor scrolls. It has no
// background of its own unless it is given one.

#include <functional>
#include <string>
#include <vector>

#include "feathers/core/FeathersControl.h"
#include "feathers/data/ArrayCollection.h"
#include "feathers/utils/DisplayObjectRecycler.h"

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

  int __rowCount() const { return static_cast<int>(rows_.size()); }
  openfl::display::DisplayObjectPtr __rowAt(int index) const;

  void dataProvider_onChange(const openfl::events::EventPtr& e);
  void row_onTrigger(const openfl::events::EventPtr& e);
  void row_onResize(const openfl::events::EventPtr& e);

protected:
  void update() override;

private:
  void dropLastRow();

  feathers::data::ArrayCollectionPtr dataProvider_;
  feathers::utils::DisplayObjectRecyclerPtr recycler_;
  int selectedIndex_ = -1;
  openfl::display::DisplayObjectPtr backgroundSkin_, shownSkin_;
  std::vector<openfl::display::DisplayObjectPtr> rows_;
  // What each row was last given, for the recycler's reset.
  std::vector<feathers::data::ListViewItemStatePtr> states_;
};
using ListViewPtr = std::shared_ptr<ListView>;

}  // namespace feathers::controls
