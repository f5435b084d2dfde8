#pragma once
// A list row that is a layout group: any children, a skin per state (under
// the pointer, pressed, selected), and "trigger" when it is clicked.

#include <map>

#include "feathers/controls/LayoutGroup.h"
#include "feathers/controls/ToggleButtonState.h"
#include "feathers/utils/PointerToState.h"
#include "runtime/Dynamic.h"

namespace feathers::controls::dataRenderers {

class LayoutGroupItemRenderer : public feathers::controls::LayoutGroup {
public:
  SNS_FEATHERS_NEW(LayoutGroupItemRenderer)
  void __construct();

  runtime::Dynamic get_data() const { return data_; }
  void set_data(const runtime::Dynamic& v);
  int get_index() const { return index_; }
  void set_index(int v) { index_ = v; }
  bool get_selected() const { return selected_; }
  void set_selected(bool v);

  // The skin of one state; states without one show the background skin.
  void setSkinForState(const feathers::controls::ToggleButtonState& state,
                       const openfl::display::DisplayObjectPtr& skin);
  openfl::display::DisplayObjectPtr getSkinForState(const feathers::controls::ToggleButtonState& state) const;
  feathers::controls::ToggleButtonState get_currentState() const;

protected:
  openfl::display::DisplayObjectPtr currentBackgroundSkin() override;

private:
  void onTriggered();

  runtime::Dynamic data_;
  int index_ = -1;
  bool selected_ = false;
  std::map<int, openfl::display::DisplayObjectPtr> stateSkins_;
  feathers::utils::PointerToState pointer_;
};
using LayoutGroupItemRendererPtr = std::shared_ptr<LayoutGroupItemRenderer>;

}  // namespace feathers::controls::dataRenderers
