#pragma once

#include <optional>
#include <string>

#include "runtime/Dynamic.h"

namespace openfl::net {

// A plain GET of one URL.
class URLRequest : public runtime::Object {
public:
  explicit URLRequest(std::optional<std::string> url = std::nullopt) : url(std::move(url)) {}
  std::optional<std::string> url;
};
using URLRequestPtr = std::shared_ptr<URLRequest>;

}  // namespace openfl::net
