/*
 * Scans the generated table in order, comparing names exactly; getBytes copies the first matching
 * range into new Bytes.
 */
#include "runtime/Resources.h"

namespace runtime {

BytesPtr Resources::getBytes(std::string_view name) {
  for (auto& e : table())
    if (name == e.name) return std::make_shared<Bytes>(std::vector<std::uint8_t>(e.begin, e.end));
  return nullptr;
}

std::vector<std::string> Resources::names() {
  std::vector<std::string> n;
  for (auto& e : table()) n.emplace_back(e.name);
  return n;
}

}  // namespace runtime
