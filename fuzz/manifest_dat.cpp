// The local copy of the manifest as the launcher reads it back: a zlib
// stream holding JSON text, inflated and parsed a piece at a time. Bad data
// throws the runtime's own failure, and the pieces read exactly as the whole
// inflated text reads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "openfl/utils/ByteArray.h"
#include "runtime/Json.h"
#include "runtime/Thrown.h"

using openfl::utils::ByteArray;

namespace {

// The printed document, or nothing when the read fails.
template <class Read>
std::optional<std::string> printed(Read read) {
  try {
    return runtime::Json::stringify(read());
  } catch (const runtime::Thrown&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::setUpOnce();
  // What the launcher allows a copy, scaled to the fuzzer's inputs.
  constexpr std::size_t MOST_TEXT = 1 << 20;
  // The pieces the file is read in: small, so that they split everything.
  const std::size_t piece = size > 0 ? 1 + data[0] % 16 : 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  auto inPieces = printed([&] {
    std::size_t at = 0;
    ByteArray::Inflater inflater(
        [&] {
          std::string_view next = bytes.substr(at, piece);
          at += next.size();
          return next;
        },
        MOST_TEXT);
    return runtime::Json::parse([&inflater] { return inflater.next(); });
  });
  auto whole = printed([&] {
    auto all = ByteArray::fromBytes(std::vector<std::uint8_t>(data, data + size));
    all->uncompress(MOST_TEXT);
    return runtime::Json::parse(std::string_view(reinterpret_cast<const char*>(all->b.data()), all->getLength()));
  });
  if (inPieces != whole) {
    std::fprintf(stderr, "manifest_dat: read in pieces of %zu, the copy reads otherwise than whole\n", piece);
    std::abort();
  }
  return 0;
}
