#pragma once
// What a list (or a tab bar) tells a renderer about the item it shows.

#include <memory>
#include <string>

#include "runtime/Dynamic.h"

namespace feathers::data {

class ListViewItemState : public runtime::Object {
public:
  runtime::Dynamic data;
  int index = -1;
  bool selected = false;
  std::string text;
  bool enabled = true;
};
using ListViewItemStatePtr = std::shared_ptr<ListViewItemState>;

}  // namespace feathers::data
