#pragma once
// A writer with its bytes written and not committed yet, for the tests of
// what commits them.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "native/FileWriter.h"

namespace testing_support {

inline std::shared_ptr<kit::native::FileWriter> writtenWriter(const std::filesystem::path& path,
                                                              const std::string& text) {
  auto w = kit::native::FileWriter::open(path.string());
  w->write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  return w;
}

}  // namespace testing_support
