// The zip reader over any bytes: it returns entries, each with its data, or
// throws its own failure; a deflated entry's data inflates or throws.
#include <cstdint>
#include <cstdlib>

#include "runtime/Thrown.h"
#include "runtime/zip/Inflate.h"
#include "runtime/zip/Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<runtime::zip::Entry> entries;
  try {
    entries = runtime::zip::Reader(data, size).read();
  } catch (const runtime::Thrown&) {
    return 0;
  }
  for (auto& e : entries) {
    if (!e.data) std::abort();
    if (!e.compressed) continue;
    try {
      runtime::zip::Inflate::all(e.data->b.data(), e.data->b.size());
    } catch (const runtime::Thrown&) {
    }
  }
  return 0;
}
