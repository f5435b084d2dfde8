// The local copy of the manifest as the launcher reads it back: a zlib
// stream holding JSON text. Bad data throws the runtime's own failure.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "openfl/utils/ByteArray.h"
#include "runtime/Json.h"
#include "runtime/Thrown.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::setUpOnce();
  auto bytes = openfl::utils::ByteArray::fromBytes(std::vector<std::uint8_t>(data, data + size));
  try {
    bytes->uncompress();
    bytes->position = 0;
    runtime::Json::parse(bytes->readUTFBytes(bytes->getLength()));
  } catch (const runtime::Thrown&) {
  }
  return 0;
}
