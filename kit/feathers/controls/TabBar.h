#pragma once
// A row of tabs, one per item of its data provider; clicking a tab selects
// it and dispatches "change". Tabs are toggle buttons unless the tab
// recycler makes something else.

#include <functional>
#include <string>
#include <vector>

#include "feathers/controls/ToggleButton.h"
#include "feathers/core/FeathersControl.h"
#include "feathers/data/ArrayCollection.h"
#include "feathers/layout/HorizontalLayout.h"
#include "feathers/utils/DisplayObjectRecycler.h"

namespace feathers::controls {

class TabBar : public feathers::core::FeathersControl {
public:
  SNS_FEATHERS_NEW(TabBar)
  void __construct(const feathers::data::ArrayCollectionPtr& dataProvider = nullptr,
                   const openfl::events::Listener& changeListener = nullptr);
  ~TabBar() override;

  feathers::data::ArrayCollectionPtr get_dataProvider() const { return dataProvider_; }
  void set_dataProvider(const feathers::data::ArrayCollectionPtr& v);
  feathers::utils::DisplayObjectRecyclerPtr get_tabRecycler() const { return tabRecycler_; }
  // Tabs made by the previous recycler are dropped and made again.
  void set_tabRecycler(const feathers::utils::DisplayObjectRecyclerPtr& v);
  int get_selectedIndex() const { return selectedIndex_; }
  // -1 or an index of the data provider; dispatches "change" when it changes.
  void set_selectedIndex(int v);
  runtime::Dynamic get_selectedItem() const;
  std::function<std::string(const runtime::Dynamic&)> itemToText;
  openfl::display::DisplayObjectPtr get_backgroundSkin() const { return backgroundSkin_; }
  void set_backgroundSkin(const openfl::display::DisplayObjectPtr& v);
  feathers::layout::HorizontalLayoutPtr layout;

  int __tabCount() const { return static_cast<int>(tabs_.size()); }
  openfl::display::DisplayObjectPtr __tabAt(int index) const;

  void dataProvider_onChange(const openfl::events::EventPtr& e);
  void tab_onTrigger(const openfl::events::EventPtr& e);

protected:
  void update() override;

private:
  void dropTabs();

  feathers::data::ArrayCollectionPtr dataProvider_;
  feathers::utils::DisplayObjectRecyclerPtr tabRecycler_;
  int selectedIndex_ = -1;
  openfl::display::DisplayObjectPtr backgroundSkin_, shownSkin_;
  std::vector<openfl::display::DisplayObjectPtr> tabs_;
};
using TabBarPtr = std::shared_ptr<TabBar>;

}  // namespace feathers::controls
