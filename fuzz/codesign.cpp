// The code-signature check over a program of any bytes: a verdict, never a
// crash, a hang or a leak. Roots and publisher are the test fixtures'.
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "platform/CodeSignature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::Scratch scratch("codesign");
  static const std::string program = (scratch.path() / "program").string();
  {
    std::ofstream out(program, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  platform::verifyCodeSignature(program, "Orlune", SNS_FIXTURES_DIR "/codesign/ca.pem");
  return 0;
}
