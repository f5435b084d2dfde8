#pragma once
// The signed fixtures of scripts/fixtures/codesign.sh, the edits the
// signature tables make to them, and what each platform's test file gives
// the shared table (the digest, a second opinion from osslsigncode).

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace code_signature_test {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using Edit = std::function<void(Bytes&)>;

inline const std::string kFixtures = std::string(SNS_FIXTURES_DIR) + "/codesign/";
inline const std::string kCaFile = kFixtures + "ca.pem";
inline const std::string kPublisher = "Orlune";

inline Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "missing fixture " << path << " (run scripts/setup)";
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline uint32_t le32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
inline void putLe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The fixture with one edit applied, as a file of its own.
inline fs::path prepare(const testing_support::TempDir& dir, const std::string& fixture, const Edit& edit,
                        const std::string& name) {
  Bytes bytes = readFile(kFixtures + fixture);
  if (edit) edit(bytes);
  const fs::path path = dir.path() / name;
  writeFile(path, bytes);
  return path;
}

inline Edit flipAt(size_t offset) {
  return [offset](Bytes& b) { b.at(offset) ^= 0x01; };
}
inline Edit dropLast(size_t n) {
  return [n](Bytes& b) { b.resize(b.size() - n); };
}
// The first `from` in the file becomes `to`, of the same length.
inline Edit replaceText(std::string from, std::string to) {
  return [from, to](Bytes& b) {
    ASSERT_EQ(from.size(), to.size());
    const auto at = std::search(b.begin(), b.end(), from.begin(), from.end());
    ASSERT_NE(at, b.end()) << from;
    std::copy(to.begin(), to.end(), at);
  };
}
inline Edit append(Bytes tail) {
  return [tail](Bytes& b) { b.insert(b.end(), tail.begin(), tail.end()); };
}

struct Case {
  const char* name;
  const char* fixture;
  Edit edit;
  std::string publisher;
  bool valid;
  const char* reason;  // part of the verdict's reason: refused for the right cause
  // The signer's own name: with it, the verdict must be osslsigncode's.
  std::string signer = kPublisher;
  // Refused on purpose where osslsigncode accepts: bytes in the certificate
  // table beside the signature, an MD5 image digest.
  bool stricterThanOsslsigncode = false;
};

inline std::string caseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// Test names and failure messages show the case by its name.
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

inline std::string pathText(const fs::path& path) {
  const auto utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// ---- Given by posix/ or windows/ ----

Bytes sha256(const Bytes& data);

// Whether osslsigncode accepts the file against the test root; null when it
// cannot be run.
std::optional<bool> osslsigncodeAccepts(const fs::path& path);

}  // namespace code_signature_test
