// Code-signature check of PE files against fixtures signed by osslsigncode,
// see scripts/fixtures/codesign.sh; the same table on every platform.

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "CodeSignatureFixtures.h"
#include "platform/CodeSignature.h"

namespace {

using namespace code_signature_test;
using testing_support::TempDir;

// ---- PE / Authenticode ----

// make-pe.py's fixed layout: PE header at 0x80, code from 0x200.
constexpr size_t kPeHeader = 0x80;
// The optional header begins 24 bytes after the PE header; its checksum is the field at 64, so
// 0x80 + 24 + 64 = 0xD8.
constexpr size_t kTimeDateStamp = kPeHeader + 8;
constexpr size_t kChecksum = kPeHeader + 24 + 64;
// In a PE32+ optional header the data directories start at 112, and the certificate table is entry
// 4 at 8 bytes each: 0x80 + 24 + 112 + 32 = 0x128. The entry holds the table's file offset, then
// its size.
constexpr size_t kCertEntry = kPeHeader + 24 + 112 + 8 * 4;  // PE32+
constexpr size_t kCode = 0x200;

// A byte inside the signature value: the DER's last bytes, before the padding.
void flipSignatureValue(Bytes& b) {
  // The table starts with an 8-byte header whose first 4 bytes give the certificate's length (the
  // bytes CertificateLengthBeyondTable edits), so the DER begins 8 bytes in.
  const size_t table = le32(b, kCertEntry);
  const size_t der = table + 8;
  // The asserts pin a DER header whose next two bytes hold the body length, so derLength counts
  // those 4 header bytes plus the body; bytes 0x05 0x10 would give 4 + 0x510 = 1300.
  ASSERT_EQ(b.at(der), 0x30);
  ASSERT_EQ(b.at(der + 1), 0x82);
  const size_t derLength = 4 + ((b.at(der + 2) << 8) | b.at(der + 3));
  // Counting back from derLength rather than from the table's end keeps the flip clear of the
  // padding that follows the DER.
  b.at(der + derLength - 10) ^= 0x01;
}

// The Authenticode SHA-256 image digest of make-pe.py's layout.
Bytes imageDigest(const Bytes& b) {
  // Everything before the certificate table but the checksum and the
  // table's own directory entry.
  const size_t table = le32(b, kCertEntry);
  // The covered bytes are [0, table) minus the 4 checksum bytes and the 8-byte directory entry;
  // with the table at 0x1000 that is 4096 - 12 = 4084 bytes. Nothing from the table's offset on is
  // hashed.
  Bytes covered;
  covered.reserve(table);
  for (size_t i = 0; i < table; ++i)
    if ((i < kChecksum || i >= kChecksum + 4) && (i < kCertEntry || i >= kCertEntry + 8)) covered.push_back(b.at(i));
  return sha256(covered);
}

// Altered code with the digest in the signed content rewritten to match: only
// the signature over that content can tell.
void alterCodeAndForgeDigest(Bytes& b) {
  // The digest is taken before and after the code byte flips; the first copy of the old digest
  // after the code start is overwritten with the new one, which has the same length, so no offset
  // moves and the image digest matches again.
  const Bytes original = imageDigest(b);
  b.at(kCode + 1) ^= 0x01;
  const Bytes forged = imageDigest(b);
  const auto at = std::search(b.begin() + kCode, b.end(), original.begin(), original.end());
  // ASSERT_NE returns from this edit on failure, leaving the bytes as they are, and the case
  // fails.
  ASSERT_NE(at, b.end());
  std::copy(forged.begin(), forged.end(), at);
}

// The signature's list of digest algorithms names one that no one knows:
// the first SHA-256 identifier in the table is that list's.
void unknownDigestAlgorithm(Bytes& b) {
  const Bytes sha256 = {0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
  // The search starts at the certificate table's offset, so a match in the headers or code is
  // never taken.
  const auto at = std::search(b.begin() + le32(b, kCertEntry), b.end(), sha256.begin(), sha256.end());
  ASSERT_NE(at, b.end());
  *(at + sha256.size() - 1) = 0x7F;
}

// The fixture adds nothing; each instance reads its Case from GetParam.
class PeSignatureTest : public testing::TestWithParam<Case> {};

TEST_P(PeSignatureTest, VerdictMatchesAndAgreesWithOsslsigncode) {
  const Case& c = GetParam();
  TempDir dir;
  // Each case works on its own copy, named after the case, with its edit applied; the fixture file
  // stays untouched.
  const fs::path path = prepare(dir, c.fixture, c.edit, std::string(c.name) + ".exe");
  // The first verdict, against c.publisher, must match valid and contain reason; the second,
  // against c.signer, is the one compared with osslsigncode, so cases whose publisher differs from
  // the signer still compare only the signature itself.
  const auto verdict = platform::verifyCodeSignature(pathText(path), c.publisher, kCaFile);
  EXPECT_EQ(verdict.valid, c.valid) << verdict.reason;
  EXPECT_NE(verdict.reason.find(c.reason), std::string::npos) << verdict.reason;
  const auto osslsigncode = osslsigncodeAccepts(path);
  // If osslsigncode cannot run, the case fails rather than being skipped.
  ASSERT_TRUE(osslsigncode.has_value()) << "cannot run osslsigncode";
  const bool ours = platform::verifyCodeSignature(pathText(path), c.signer, kCaFile).valid;
  // Stricter cases must be accepted by osslsigncode and refused here; every other case must agree
  // with it either way.
  if (c.stricterThanOsslsigncode) {
    EXPECT_TRUE(*osslsigncode && !ours) << "osslsigncode refuses it too, or it is accepted";
  } else {
    EXPECT_EQ(ours, *osslsigncode) << "osslsigncode disagrees";
  }
}

// caseName makes each Case's name its test name. PublisherPrefixOnly and PublisherOtherCase
// require the publisher to match whole and in the same case; the stamped cases let an expired
// signer pass only with a trusted, unaltered stamp or countersignature made while it was valid.
INSTANTIATE_TEST_SUITE_P(
    Table, PeSignatureTest,
    testing::Values(
        Case{"Good", "pe/good.exe", nullptr, kPublisher, true, "verified"},
        Case{"GoodPe32", "pe/good32.exe", nullptr, kPublisher, true, "verified"},
        Case{"GoodSha1", "pe/good-sha1.exe", nullptr, kPublisher, true, "verified"},
        Case{"GoodSha384", "pe/good-sha384.exe", nullptr, kPublisher, true, "verified"},
        Case{"GoodSha512", "pe/good-sha512.exe", nullptr, kPublisher, true, "verified"},
        Case{"Md5Digest", "pe/good-md5.exe", nullptr, kPublisher, false, "unsupported image digest", kPublisher,
             true},
        Case{"PublisherAsCommonName", "pe/cn-only.exe", nullptr, kPublisher, true, "verified"},
        Case{"PublisherAsOrganisation", "pe/cn-only.exe", nullptr, "Orlune Studios", true, "verified"},
        Case{"PublisherPrefixOnly", "pe/good.exe", nullptr, "Orlun", false, "another publisher"},
        Case{"PublisherOtherCase", "pe/good.exe", nullptr, "orlune", false, "another publisher"},
        // The checksum field is outside the digest: changing it breaks nothing.
        Case{"ChecksumChanged", "pe/good.exe", flipAt(kChecksum), kPublisher, true, "verified"},
        Case{"CodeByteAltered", "pe/good.exe", flipAt(kCode + 1), kPublisher, false, "image digest"},
        Case{"HeaderByteAltered", "pe/good.exe", flipAt(kTimeDateStamp), kPublisher, false, "image digest"},
        Case{"DosStubByteAltered", "pe/good.exe", flipAt(0x50), kPublisher, false, "image digest"},
        Case{"CodeAlteredDigestForged", "pe/good.exe", alterCodeAndForgeDigest, kPublisher, false,
             "does not verify"},
        Case{"SignatureByteAltered", "pe/good.exe", flipSignatureValue, kPublisher, false, "does not verify"},
        Case{"DigestAlgorithmUnknown", "pe/good.exe", unknownDigestAlgorithm, kPublisher, false,
             "unsupported signature digest"},
        Case{"OtherPublisher", "pe/other.exe", nullptr, kPublisher, false, "another publisher",
             "Other Games"},
        Case{"UntrustedRoot", "pe/untrusted.exe", nullptr, kPublisher, false, "local issuer"},
        Case{"ExpiredSigner", "pe/expired.exe", nullptr, kPublisher, false, "expired"},
        // A time stamp fixes the time at which the signer's chain is checked.
        Case{"ExpiredSignerStampedWhileValid", "pe/expired-stamped.exe", nullptr, kPublisher, true, "verified"},
        Case{"ExpiredSignerStampedAfterExpiry", "pe/expired-stamped-late.exe", nullptr, kPublisher, false,
             "signer chain: certificate has expired"},
        Case{"StampOfAnUntrustedAuthority", "pe/expired-stamped-rogue.exe", nullptr, kPublisher, false,
             "time stamp: its authority is not trusted"},
        Case{"StampTimeAltered", "pe/expired-stamped.exe", replaceText("20200601120000Z", "20200602120000Z"),
             kPublisher, false, "time stamp: does not verify"},
        Case{"StampedUnexpiredSigner", "pe/good-stamped.exe", nullptr, kPublisher, true, "verified"},
        Case{"SignersOwnSigningTimeIsNoStamp", "pe/expired-signing-time.exe", nullptr, kPublisher, false,
             "signer chain: certificate has expired"},
        Case{"ExpiredSignerCounterSignedWhileValid", "pe/expired-countersigned.exe", nullptr, kPublisher, true,
             "verified"},
        Case{"ExpiredSignerCounterSignedAfterExpiry", "pe/expired-countersigned-late.exe", nullptr, kPublisher,
             false, "signer chain: certificate has expired"},
        Case{"CounterSignatureOfAnUntrustedAuthority", "pe/expired-countersigned-rogue.exe", nullptr, kPublisher,
             false, "time stamp: its authority is not trusted"},
        Case{"CounterSignatureTimeAltered", "pe/expired-countersigned.exe",
             replaceText("200601120000Z", "200602120000Z"), kPublisher, false, "time stamp: does not verify"},
        Case{"NoCodeSigningUsage", "pe/noeku.exe", nullptr, kPublisher, false, "code signing"},
        Case{"Unsigned", "pe/unsigned.exe", nullptr, kPublisher, false, "not signed"},
        Case{"Unsigned32", "pe/unsigned32.exe", nullptr, kPublisher, false, "not signed"},
        Case{"TruncatedCertificateTable", "pe/good.exe", dropLast(1), kPublisher, false, "not at the end"},
        Case{"HalfTheSignatureCut", "pe/good.exe", dropLast(800), kPublisher, false, "not at the end"},
        Case{"DataAfterTable", "pe/good.exe", append(Bytes(8, 0)), kPublisher, false, "not at the end"},
        // The table holds the signature and its padding to 8 bytes, nothing else.
        Case{"TablePaddedBeyondItsEntry", "pe/table-padding.exe", nullptr, kPublisher, false,
             "holds more than the signature"},
        Case{"EntryPaddedBeyondTheSignature", "pe/table-inside-entry.exe", nullptr, kPublisher, false,
             "holds more than the signature", kPublisher, true},
        Case{"TextAfterTheSignature", "pe/table-trailing.exe", nullptr, kPublisher, false,
             "holds more than the signature", kPublisher, true},
        Case{"SecondTableEntry", "pe/table-second-entry.exe", nullptr, kPublisher, false,
             "holds more than the signature"},
        Case{"CertificateTableSizeBeyondFile", "pe/good.exe",
             [](Bytes& b) { putLe32(b, kCertEntry + 4, le32(b, kCertEntry + 4) + 0x1000); }, kPublisher,
             false, "not at the end"},
        Case{"CertificateTableOffsetHuge", "pe/good.exe",
             [](Bytes& b) { putLe32(b, kCertEntry, 0xFFFFFFF0u); }, kPublisher, false, "not at the end"},
        Case{"CertificateLengthBeyondTable", "pe/good.exe",
             [](Bytes& b) {
               // The certificate's own length at the table's start grows by 64 while the
               // directory's size stays, so the certificate claims more than the table holds.
               const size_t table = le32(b, kCertEntry);
               putLe32(b, table, le32(b, table) + 64);
             },
             kPublisher, false, "malformed certificate table"},
        Case{"PeHeaderOffsetBeyondFile", "pe/good.exe", [](Bytes& b) { putLe32(b, 0x3C, 0x7FFFFFF0u); },
             kPublisher, false, "malformed PE"},
        Case{"OnlyTheDosHeader", "pe/good.exe", [](Bytes& b) { b.resize(0x40); }, kPublisher, false,
             "malformed PE"}),
    caseName);

// ---- Whatever the format ----

TEST(CodeSignature, RefusesWhatIsNoSignedFile) {
  // An empty file, a folder, a missing file and a path under a missing folder must each be refused
  // with a reason; a throw from the check would fail the test.
  TempDir dir;
  const fs::path empty = dir.path() / "empty";
  writeFile(empty, {});
  const fs::path folder = dir.path() / "folder";
  fs::create_directory(folder);
  for (const fs::path& path : {empty, folder, dir.path() / "missing", dir.path() / "missing" / "below"}) {
    const auto verdict = platform::verifyCodeSignature(pathText(path), kPublisher, kCaFile);
    EXPECT_FALSE(verdict.valid) << path;
    EXPECT_FALSE(verdict.reason.empty()) << path;
  }
}

TEST(CodeSignature, RootsComeOnlyFromTheCaFile) {
  const std::string good = kFixtures + "pe/good.exe";
  // Another root, or a CA file that does not exist, must refuse the good fixture.
  EXPECT_FALSE(platform::verifyCodeSignature(good, kPublisher, kFixtures + "rogue-ca.pem").valid);
  EXPECT_FALSE(platform::verifyCodeSignature(good, kPublisher, kFixtures + "no-such-bundle.pem").valid);
  // The system store does not hold the test root.
  EXPECT_FALSE(platform::verifyCodeSignature(good, kPublisher, "").valid);
  // Trusting the rogue root makes its signer good.
  const auto rogue =
      platform::verifyCodeSignature(kFixtures + "pe/untrusted.exe", kPublisher, kFixtures + "rogue-ca.pem");
  // The file refused against the test root passes once its own root is the CA file, so the CA file
  // alone decides which root is trusted.
  EXPECT_TRUE(rogue.valid) << rogue.reason;
}

// A storage folder deep in a long profile: the game's path passes the 260
// characters that Windows' plain paths stop at.
TEST(CodeSignature, VerifiesAProgramBeyondTheShortPathLimit) {
  TempDir dir;
  fs::path deep = dir.path();
  // Six names of 50 characters add over 300 characters, so the path passes 260 whatever the length
  // of the temporary folder itself.
  for (int i = 0; i < 6; ++i) deep /= std::string(50, static_cast<char>('a' + i));
  fs::create_directories(deep);
  // The folders' names are shortened before the folder goes: a path past
  // the limit is more than the removal can reach on Windows.
  struct Shorten {
    // Declared after dir, so it is destroyed first and the names are already short when TempDir
    // removes the tree.
    fs::path top;
    ~Shorten() {
      std::error_code ec;
      fs::path at = top;
      // Each level is renamed from the top down to one letter, and the next level is looked for
      // under the new name; the error_code overload keeps a failed rename from throwing out of the
      // destructor.
      for (int i = 0; i < 6; ++i) {
        fs::path longer = at / std::string(50, static_cast<char>('a' + i));
        fs::path shorter = at / std::string(1, static_cast<char>('a' + i));
        fs::rename(longer, shorter, ec);
        at = shorter;
      }
    }
  } shorten{dir.path()};
  // The fixture is written at a short path and then moved into the deep folder, so only the move
  // and the check have to reach the long path.
  const fs::path path = prepare(dir, "pe/good.exe", nullptr, "good.exe");
  const fs::path program = deep / "Solvara.exe";
  fs::rename(path, program);
  ASSERT_GT(pathText(program).size(), 260u);
  const auto verdict = platform::verifyCodeSignature(pathText(program), kPublisher, kCaFile);
  EXPECT_TRUE(verdict.valid) << verdict.reason;
}

// A file that passes with the real publisher must be refused when the publisher is empty.
TEST(CodeSignature, EmptyPublisherAcceptsNothing) {
  EXPECT_FALSE(platform::verifyCodeSignature(kFixtures + "pe/good.exe", "", kCaFile).valid);
}

}  // namespace
