// The command line read into the window attributes: each argument is one
// NUL-separated part of the input. A "--window-" option sets its attribute
// only with a value of the attribute's type; other NAME=VALUE arguments land
// in "parameters" as texts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "lime/system/System.h"
#include "runtime/Dynamic.h"

using runtime::Dynamic;

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "window options: %s\n", what.c_str());
  std::abort();
}

void expectKinds(const runtime::AnonObjectPtr& record) {
  static const char* const ints[] = {"height", "width", "x", "y", "antialiasing", "background", "colorDepth"};
  static const char* const texts[] = {"type", "version"};
  for (auto& [key, value] : record->entries()) {
    for (const char* k : ints)
      if (key == k && !value.isInt()) fail(key.str() + " is not a whole number");
    for (const char* k : texts)
      if (key == k && !value.isString()) fail(key.str() + " is not a text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::setUpOnce();
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      arguments.emplace_back();
    else
      arguments.back() += static_cast<char>(data[i]);
  }
  lime::system::System::__setArguments(arguments);
  auto record = runtime::makeObject({{"width", 800}, {"title", "SNS"}});
  lime::system::System::__parseArguments(Dynamic(record));
  expectKinds(record);
  if (auto context = record->get("context").asObject()) expectKinds(context);
  if (auto parameters = record->get("parameters").asObject())
    for (auto& [key, value] : parameters->entries())
      if (key.str().empty() || !value.isString()) fail("parameter \"" + key.str() + "\" is not a named text");
  lime::system::System::__setArguments({});
  return 0;
}
