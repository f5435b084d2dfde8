#pragma once
// A list of items that tells its views when it changes ("change").

#include <memory>

#include "openfl/events/EventDispatcher.h"
#include "runtime/Dynamic.h"

namespace feathers::data {

class ArrayCollection : public openfl::events::EventDispatcher {
public:
  // The collection works on the array it is given (a new one for null).
  explicit ArrayCollection(runtime::ArrayPtr array = nullptr);

  runtime::ArrayPtr get_array() const { return array_; }
  void set_array(runtime::ArrayPtr v);
  int get_length() const { return static_cast<int>(array_->size()); }

  // Throws for an index outside the list.
  runtime::Dynamic get(int index) const;
  void set(int index, const runtime::Dynamic& item);
  void add(const runtime::Dynamic& item);
  void addAt(const runtime::Dynamic& item, int index);
  runtime::Dynamic removeAt(int index);
  void remove(const runtime::Dynamic& item);
  void removeAll();
  int indexOf(const runtime::Dynamic& item) const;
  bool contains(const runtime::Dynamic& item) const { return indexOf(item) >= 0; }

private:
  void checkIndex(int index, int size) const;
  void changed();

  runtime::ArrayPtr array_;
};
using ArrayCollectionPtr = std::shared_ptr<ArrayCollection>;

}  // namespace feathers::data
