#pragma once
// Where each text of a list is, found in constant time however long the
// list: open addressing over the list's positions, at most half full, under
// the keyed TextHash (the texts come from a server). The index holds no
// text of its own: `TextOf` reads an item's text from the list, which the
// caller keeps and only ever appends to between builds.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/TextHash.h"

namespace runtime {

template <class List, class TextOf>
class TextIndex {
public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // Indexes every item; a text that comes again is found at its first
  // place. False when some text came more than once.
  bool build(const List& list) {
    std::size_t n = 32;
    while (n < 2 * (list.size() + 1)) n *= 2;
    slots_.assign(n, 0);
    bool distinct = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::size_t slot = slotOf(list, TextOf()(list[i]));
      if (slots_[slot] != 0) {
        distinct = false;
        continue;
      }
      slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
    return distinct;
  }

  // The first position of `text` in the list; npos when it is not there.
  std::size_t find(const List& list, std::string_view text) const {
    if (slots_.empty()) return npos;
    std::uint32_t at = slots_[slotOf(list, text)];
    return at == 0 ? npos : at - 1;
  }

  // The list's last item was just appended, and its text is new.
  void added(const List& list) {
    if (2 * (list.size() + 1) > slots_.size()) {
      build(list);
      return;
    }
    slots_[slotOf(list, TextOf()(list.back()))] = static_cast<std::uint32_t>(list.size());
  }

private:
  // The slot that holds `text`, or the empty one where it would go.
  std::size_t slotOf(const List& list, std::string_view text) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = TextHash()(text) & mask;; slot = (slot + 1) & mask) {
      std::uint32_t at = slots_[slot];
      if (at == 0 || TextOf()(list[at - 1]) == text) return slot;
    }
  }

  std::vector<std::uint32_t> slots_;  // an item's position + 1; 0 is empty
};

}  // namespace runtime
