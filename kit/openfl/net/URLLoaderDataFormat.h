/*
 * String constants that name the form in which URLLoader hands its body over in data.
 */
#pragma once

#include <string>

namespace openfl::net {

struct URLLoaderDataFormat {
  inline static const std::string BINARY = "binary";
  inline static const std::string TEXT = "text";
  inline static const std::string VARIABLES = "variables";
};

}  // namespace openfl::net
