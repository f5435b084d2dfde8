#pragma once
// How a list or a tab bar makes, fills, clears and drops the display
// objects of its items.

#include <functional>
#include <memory>

#include "feathers/data/ListViewItemState.h"
#include "openfl/display/DisplayObject.h"

namespace feathers::utils {

class DisplayObjectRecycler : public runtime::Object {
public:
  using Create = std::function<openfl::display::DisplayObjectPtr()>;
  using Update = std::function<void(const openfl::display::DisplayObjectPtr&,
                                    const feathers::data::ListViewItemStatePtr&)>;
  using Destroy = std::function<void(const openfl::display::DisplayObjectPtr&)>;

  Create create;
  // Called whenever an object is given an item; reset before it gives it up.
  Update update;
  Update reset;
  Destroy destroy;

  static std::shared_ptr<DisplayObjectRecycler> withFunction(Create create, Update update = nullptr,
                                                             Update reset = nullptr, Destroy destroy = nullptr) {
    auto r = std::make_shared<DisplayObjectRecycler>();
    r->create = std::move(create);
    r->update = std::move(update);
    r->reset = std::move(reset);
    r->destroy = std::move(destroy);
    return r;
  }
};
using DisplayObjectRecyclerPtr = std::shared_ptr<DisplayObjectRecycler>;

}  // namespace feathers::utils
