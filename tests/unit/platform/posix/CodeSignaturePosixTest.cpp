// The appended-signature check of programs outside Windows, and what this
// platform gives the shared PE table.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>

#include "../CodeSignatureFixtures.h"
#include "platform/CodeSignature.h"

namespace code_signature_test {

// OpenSSL's one-shot EVP_Digest fills a 32-byte buffer with the SHA-256 of data; the length output
// is null because SHA-256's size is fixed.
Bytes sha256(const Bytes& data) {
  Bytes digest(32);
  EVP_Digest(data.data(), data.size(), digest.data(), nullptr, EVP_sha256(), nullptr);
  return digest;
}

// Verifies the file with osslsigncode against the test CA for both the signature and the timestamp
// chain, discarding all output; the result is true exactly when system returns 0, and never
// nullopt.
std::optional<bool> osslsigncodeAccepts(const fs::path& path) {
  const std::string command =
      "osslsigncode verify -CAfile '" + kCaFile + "' -TSA-CAfile '" + kCaFile + "' -in '" + path.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return status == 0;
}

}  // namespace code_signature_test

namespace {

using namespace code_signature_test;
using testing_support::TempDir;

// The trailer is 40 bytes: a 12-byte record followed by the last 28 bytes; in the cases below,
// bytes 8 to 11 of the record hold the signature length, and the signature lies before the record.
constexpr size_t kTrailer = 12 + 28;

// Flips the low bit of the byte back bytes from the end; flipFromEnd(1) alters the last byte, and
// at() throws for a zero or too-large back.
Edit flipFromEnd(size_t back) {
  return [back](Bytes& b) { b.at(b.size() - back) ^= 0x01; };
}

class AppendedSignatureTest : public testing::TestWithParam<Case> {};

// Each case only has to match c.reason as a substring of the verdict's reason, so it names a
// phrase rather than the whole message.
TEST_P(AppendedSignatureTest, Verdict) {
  const Case& c = GetParam();
  TempDir dir;
  const fs::path path = prepare(dir, c.fixture, c.edit, c.name);
  const auto verdict = platform::verifyCodeSignature(path.string(), c.publisher, kCaFile);
  EXPECT_EQ(verdict.valid, c.valid) << verdict.reason;
  EXPECT_NE(verdict.reason.find(c.reason), std::string::npos) << verdict.reason;
}

// Columns: name, fixture, edit, expected publisher, expected validity, and a phrase of the reason;
// "Orlun" shows that a prefix of the publisher is not accepted, and the cn-only fixture is
// accepted under either publisher name given.
INSTANTIATE_TEST_SUITE_P(
    Table, AppendedSignatureTest,
    testing::Values(
        Case{"Good", "linux/good", nullptr, kPublisher, true, "verified"},
        Case{"GoodScript", "linux/good.sh", nullptr, kPublisher, true, "verified"},
        Case{"PublisherAsCommonName", "linux/cn-only", nullptr, kPublisher, true, "verified"},
        Case{"PublisherAsOrganisation", "linux/cn-only", nullptr, "Orlune Studios", true, "verified"},
        Case{"PublisherPrefixOnly", "linux/good", nullptr, "Orlun", false, "another publisher"},
        Case{"CodeByteAltered", "linux/good", flipAt(0x1000), kPublisher, false, "does not verify"},
        Case{"ElfHeaderByteAltered", "linux/good", flipAt(0x18), kPublisher, false, "does not verify"},
        Case{"ScriptByteAltered", "linux/good.sh", flipAt(12), kPublisher, false, "does not verify"},
        Case{"SignatureByteAltered", "linux/good", flipFromEnd(kTrailer + 10), kPublisher, false,
             "does not verify"},
        Case{"RecordNotPkcs7", "linux/good", flipFromEnd(kTrailer - 2), kPublisher, false, "not PKCS#7"},
        Case{"RecordPaddingSet", "linux/good", flipFromEnd(kTrailer - 5), kPublisher, false,
             "malformed signature record"},
        Case{"SignatureLengthBeyondFile", "linux/good", flipFromEnd(28 + 4), kPublisher, false,
             "does not fit"},
        Case{"SignatureLengthShort", "linux/good", flipFromEnd(28 + 1), kPublisher, false,
             "malformed signature"},
        Case{"SignatureLengthZero", "linux/good",
             [](Bytes& b) { std::fill(b.end() - 28 - 4, b.end() - 28, 0); }, kPublisher, false,
             "does not fit"},
        Case{"TruncatedTrailer", "linux/good", dropLast(1), kPublisher, false, "not signed"},
        Case{"OnlyTheMagic", "linux/good", [](Bytes& b) { b.erase(b.begin(), b.end() - 28); }, kPublisher,
             false, "truncated signature record"},
        Case{"TrailerWithoutSignature", "linux/good",
             [](Bytes& b) { b.erase(b.begin(), b.end() - kTrailer); }, kPublisher, false, "does not fit"},
        Case{"OtherPublisher", "linux/other", nullptr, kPublisher, false, "another publisher"},
        Case{"UntrustedRoot", "linux/untrusted", nullptr, kPublisher, false, "local issuer"},
        Case{"ExpiredSigner", "linux/expired", nullptr, kPublisher, false, "expired"},
        Case{"NoCodeSigningUsage", "linux/noeku", nullptr, kPublisher, false, "code signing"},
        Case{"Unsigned", "linux/unsigned", nullptr, kPublisher, false, "not signed"},
        Case{"UnsignedScript", "linux/unsigned.sh", nullptr, kPublisher, false, "not signed"}),
    caseName);

// An empty CA file leaves only the system store, which lacks the test root, so even the good
// fixture fails.
TEST(CodeSignature, AppendedSignatureRootsComeOnlyFromTheCaFile) {
  // The system store does not hold the test root.
  EXPECT_FALSE(platform::verifyCodeSignature(kFixtures + "linux/good", kPublisher, "").valid);
}

// The program is read a piece at a time, never whole: checking one of
// 96 MiB leaves the peak memory far below its size.
TEST(CodeSignature, AProgramOfAnySizeIsCheckedInSmallMemory) {
  TempDir dir;
  const fs::path plain = dir.path() / "plain";
  const fs::path program = dir.path() / "program";
  // 96 << 20 = 100,663,296 bytes, that is 96 MiB.
  constexpr std::uintmax_t kSize = std::uintmax_t{96} << 20;
  {
    std::ofstream out(plain, std::ios::binary);
  }
  // resize_file extends the empty file with zero bytes to the full size without building it in
  // memory.
  fs::resize_file(plain, kSize);
  // Runs the signing tool from the source tree to write a signed copy of plain to program;
  // SNS_SOURCE_DIR is a string literal joined with the adjacent quote literals.
  const std::string sign = "'" SNS_SOURCE_DIR "/tools/sign-program' --cert '" + kFixtures + "orlune.pem' --key '" +
                           kFixtures + "orlune.key' '" + plain.string() + "' '" + program.string() + "'";
  ASSERT_EQ(std::system(sign.c_str()), 0);
  fs::remove(plain);

  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const auto verdict = platform::verifyCodeSignature(program.string(), kPublisher, kCaFile);
  getrusage(RUSAGE_SELF, &after);
  EXPECT_TRUE(verdict.valid) << verdict.reason;
  // On Linux ru_maxrss is in KiB, so 16 * 1024 allows at most 16 MiB of growth in peak memory, far
  // below the 96 MiB that reading the program whole would need.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024) << "KiB more at the peak";
}

// Something other than a file in the program's place is refused at once;
// a FIFO with no writer is never waited on.
TEST(CodeSignature, AFifoIsRefusedWithoutWaiting) {
  TempDir dir;
  const fs::path fifo = dir.path() / "fifo";
  // Opening this FIFO to read would block with no writer present, so the test finishes only if the
  // check refuses it without opening it to read.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto verdict = platform::verifyCodeSignature(fifo.string(), kPublisher, kCaFile);
  EXPECT_FALSE(verdict.valid);
  // The reason must be exactly this string.
  EXPECT_EQ(verdict.reason, "not a regular file");
}

}  // namespace
