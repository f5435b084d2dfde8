/*
 * Wraps a shared runtime array and dispatches "change" after each mutation made through it,
 * including set_array; removeAll on an empty list and remove of an absent item dispatch nothing.
 * Index checks throw runtime::Thrown before anything is changed. A null array is replaced by a new
 * empty one, so array_ is never null.
 */
#include "feathers/data/ArrayCollection.h"

#include "runtime/Thrown.h"

namespace feathers::data {

ArrayCollection::ArrayCollection(runtime::ArrayPtr array)
    : array_(array ? std::move(array) : std::make_shared<runtime::Array>()) {}

void ArrayCollection::set_array(runtime::ArrayPtr v) {
  array_ = v ? std::move(v) : std::make_shared<runtime::Array>();
  changed();
}

void ArrayCollection::checkIndex(int index, int size) const {
  if (index < 0 || index >= size)
    throw runtime::Thrown("Index " + std::to_string(index) + " is out of range: the collection holds " +
                          std::to_string(array_->size()) + " items.");
}

runtime::Dynamic ArrayCollection::get(int index) const {
  checkIndex(index, get_length());
  return (*array_)[static_cast<std::size_t>(index)];
}

void ArrayCollection::set(int index, const runtime::Dynamic& item) {
  checkIndex(index, get_length());
  (*array_)[static_cast<std::size_t>(index)] = item;
  changed();
}

void ArrayCollection::add(const runtime::Dynamic& item) {
  array_->push_back(item);
  changed();
}

void ArrayCollection::addAt(const runtime::Dynamic& item, int index) {
  // The bound is the size plus one, so index may equal the length and append: with 3 items
  // addAt(x, 3) passes and addAt(x, 4) throws.
  checkIndex(index, get_length() + 1);
  array_->insert(array_->begin() + index, item);
  changed();
}

runtime::Dynamic ArrayCollection::removeAt(int index) {
  checkIndex(index, get_length());
  // The item is copied before erase so it can still be returned.
  auto item = (*array_)[static_cast<std::size_t>(index)];
  array_->erase(array_->begin() + index);
  changed();
  return item;
}

void ArrayCollection::remove(const runtime::Dynamic& item) {
  int i = indexOf(item);
  if (i >= 0) removeAt(i);
}

void ArrayCollection::removeAll() {
  if (array_->empty()) return;
  array_->clear();
  changed();
}

int ArrayCollection::indexOf(const runtime::Dynamic& item) const {
  for (std::size_t i = 0; i < array_->size(); ++i)
    if ((*array_)[i] == item) return static_cast<int>(i);
  return -1;
}

void ArrayCollection::changed() {
  dispatchEvent(std::make_shared<openfl::events::Event>(openfl::events::Event::CHANGE));
}

}  // namespace feathers::data
