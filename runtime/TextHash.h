#pragma once
// A hash of texts for the tables that hold what a server sent (the keys of a
// big object, the hashes of a file list). It is keyed, with a key drawn once
// per process: with a fixed, public hash a server could send texts that all
// land on one slot, and make each look-up a search of the whole table.

#include <cstddef>
#include <string>
#include <string_view>

namespace runtime {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept;
  std::size_t operator()(const std::string& text) const noexcept { return (*this)(std::string_view(text)); }
};

}  // namespace runtime
