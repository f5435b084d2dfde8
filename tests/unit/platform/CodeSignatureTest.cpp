// Code-signature check against fixtures signed by osslsigncode (PE) and
// tools/sign-program (appended CMS), see scripts/fixtures/codesign.sh.

#include <gtest/gtest.h>
#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <openssl/evp.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TestFiles.h"
#include "platform/CodeSignature.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using Edit = std::function<void(Bytes&)>;

const std::string kFixtures = std::string(SNS_FIXTURES_DIR) + "/codesign/";
const std::string kCaFile = kFixtures + "ca.pem";
const std::string kPublisher = "Orlune";

Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "missing fixture " << path << " (run scripts/setup)";
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t le32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
void putLe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

using testing_support::TempDir;

// The fixture with one edit applied, as a file of its own.
fs::path prepare(const TempDir& dir, const std::string& fixture, const Edit& edit, const std::string& name) {
  Bytes bytes = readFile(kFixtures + fixture);
  if (edit) edit(bytes);
  const fs::path path = dir.path() / name;
  writeFile(path, bytes);
  return path;
}

Edit flipAt(size_t offset) {
  return [offset](Bytes& b) { b.at(offset) ^= 0x01; };
}
Edit dropLast(size_t n) {
  return [n](Bytes& b) { b.resize(b.size() - n); };
}
Edit append(Bytes tail) {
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
};

std::string caseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// ---- PE / Authenticode ----

// make-pe.py's fixed layout: PE header at 0x80, code from 0x200.
constexpr size_t kPeHeader = 0x80;
constexpr size_t kTimeDateStamp = kPeHeader + 8;
constexpr size_t kChecksum = kPeHeader + 24 + 64;
constexpr size_t kCertEntry = kPeHeader + 24 + 112 + 8 * 4;  // PE32+
constexpr size_t kCode = 0x200;

// A byte inside the signature value: the DER's last bytes, before the padding.
void flipSignatureValue(Bytes& b) {
  const size_t table = le32(b, kCertEntry);
  const size_t der = table + 8;
  ASSERT_EQ(b.at(der), 0x30);
  ASSERT_EQ(b.at(der + 1), 0x82);
  const size_t derLength = 4 + ((b.at(der + 2) << 8) | b.at(der + 3));
  b.at(der + derLength - 10) ^= 0x01;
}

Bytes sha256(const Bytes& data) {
  Bytes digest(32);
#ifdef _WIN32
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
  BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
  BCryptHashData(hash, const_cast<PUCHAR>(data.data()), static_cast<ULONG>(data.size()), 0);
  BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
  BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(algorithm, 0);
#else
  EVP_Digest(data.data(), data.size(), digest.data(), nullptr, EVP_sha256(), nullptr);
#endif
  return digest;
}

// The Authenticode SHA-256 image digest of make-pe.py's layout.
Bytes imageDigest(const Bytes& b) {
  const size_t table = le32(b, kCertEntry);
  Bytes covered(b.begin(), b.begin() + kChecksum);
  covered.insert(covered.end(), b.begin() + kChecksum + 4, b.begin() + kCertEntry);
  covered.insert(covered.end(), b.begin() + kCertEntry + 8, b.begin() + table);
  return sha256(covered);
}

// Altered code with the digest in the signed content rewritten to match: only
// the signature over that content can tell.
void alterCodeAndForgeDigest(Bytes& b) {
  const Bytes original = imageDigest(b);
  b.at(kCode + 1) ^= 0x01;
  const Bytes forged = imageDigest(b);
  const auto at = std::search(b.begin() + kCode, b.end(), original.begin(), original.end());
  ASSERT_NE(at, b.end());
  std::copy(forged.begin(), forged.end(), at);
}

std::string pathText(const fs::path& path) {
  const auto utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

#ifdef _WIN32
// Wine runs a Unix program that CreateProcessW names, though it does not
// pass its exit status on: the shell writes it to a file instead.
std::optional<std::string> unixPath(const fs::path& path) {
  using Convert = char*(CDECL*)(const wchar_t*);
  const auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return std::nullopt;
  char* unix = convert(fs::absolute(path).c_str());
  if (!unix) return std::nullopt;
  std::string result(unix);
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

std::optional<bool> osslsigncodeAccepts(const fs::path& path) {
  const fs::path status = path.parent_path() / (path.filename().wstring() + L".osslsigncode");
  const auto ca = unixPath(fs::path(std::u8string(kCaFile.begin(), kCaFile.end())));
  const auto in = unixPath(path);
  const auto out = unixPath(status);
  if (!ca || !in || !out) return std::nullopt;  // not Wine
  const std::string script =
      "osslsigncode verify -CAfile \"$1\" -in \"$2\" >/dev/null 2>&1; echo $? >\"$3.tmp\"; mv \"$3.tmp\" \"$3\"";
  std::wstring line = L"/bin/sh -c \"" + fs::path(script).wstring() + L"\" sh \"" + fs::path(*ca).wstring() +
                      L"\" \"" + fs::path(*in).wstring() + L"\" \"" + fs::path(*out).wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return std::nullopt;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  for (int i = 0; i < 600 && !fs::exists(status); ++i) Sleep(50);
  std::ifstream result(status);
  int code = -1;
  result >> code;
  return code == 0;
}
#else
std::optional<bool> osslsigncodeAccepts(const fs::path& path) {
  const std::string command =
      "osslsigncode verify -CAfile '" + kCaFile + "' -in '" + path.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return status == 0;
}
#endif

// Test names and failure messages show the case by its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// WinVerifyTrust names faults of the file's layout by codes of its own,
// which differ between Windows versions and Wine: there any reason will do.
bool reasonMatches(const Case& c, const std::string& reason) {
#ifdef _WIN32
  for (std::string_view layout : {"not at the end", "malformed certificate table", "malformed PE"})
    if (layout == c.reason) return !reason.empty();
#endif
  return reason.find(c.reason) != std::string::npos;
}

class PeSignatureTest : public testing::TestWithParam<Case> {};

TEST_P(PeSignatureTest, VerdictMatchesAndAgreesWithOsslsigncode) {
  const Case& c = GetParam();
  TempDir dir;
  const fs::path path = prepare(dir, c.fixture, c.edit, std::string(c.name) + ".exe");
  const auto verdict = platform::verifyCodeSignature(pathText(path), c.publisher, kCaFile);
  EXPECT_EQ(verdict.valid, c.valid) << verdict.reason;
  EXPECT_TRUE(reasonMatches(c, verdict.reason)) << verdict.reason;
  const auto osslsigncode = osslsigncodeAccepts(path);
  ASSERT_TRUE(osslsigncode.has_value()) << "cannot run osslsigncode";
  EXPECT_EQ(platform::verifyCodeSignature(pathText(path), c.signer, kCaFile).valid, *osslsigncode)
      << "osslsigncode disagrees";
}

INSTANTIATE_TEST_SUITE_P(
    Table, PeSignatureTest,
    testing::Values(
        Case{"Good", "pe/good.exe", nullptr, kPublisher, true, "verified"},
        Case{"GoodPe32", "pe/good32.exe", nullptr, kPublisher, true, "verified"},
        Case{"GoodSha1", "pe/good-sha1.exe", nullptr, kPublisher, true, "verified"},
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
        Case{"OtherPublisher", "pe/other.exe", nullptr, kPublisher, false, "another publisher",
             "Other Games"},
        Case{"UntrustedRoot", "pe/untrusted.exe", nullptr, kPublisher, false, "local issuer"},
        Case{"ExpiredSigner", "pe/expired.exe", nullptr, kPublisher, false, "expired"},
        Case{"NoCodeSigningUsage", "pe/noeku.exe", nullptr, kPublisher, false, "code signing"},
        Case{"Unsigned", "pe/unsigned.exe", nullptr, kPublisher, false, "not signed"},
        Case{"Unsigned32", "pe/unsigned32.exe", nullptr, kPublisher, false, "not signed"},
        Case{"TruncatedCertificateTable", "pe/good.exe", dropLast(1), kPublisher, false, "not at the end"},
        Case{"HalfTheSignatureCut", "pe/good.exe", dropLast(800), kPublisher, false, "not at the end"},
        Case{"DataAfterTable", "pe/good.exe", append(Bytes(8, 0)), kPublisher, false, "not at the end"},
        Case{"CertificateTableSizeBeyondFile", "pe/good.exe",
             [](Bytes& b) { putLe32(b, kCertEntry + 4, le32(b, kCertEntry + 4) + 0x1000); }, kPublisher,
             false, "not at the end"},
        Case{"CertificateTableOffsetHuge", "pe/good.exe",
             [](Bytes& b) { putLe32(b, kCertEntry, 0xFFFFFFF0u); }, kPublisher, false, "not at the end"},
        Case{"CertificateLengthBeyondTable", "pe/good.exe",
             [](Bytes& b) {
               const size_t table = le32(b, kCertEntry);
               putLe32(b, table, le32(b, table) + 64);
             },
             kPublisher, false, "malformed certificate table"},
        Case{"PeHeaderOffsetBeyondFile", "pe/good.exe", [](Bytes& b) { putLe32(b, 0x3C, 0x7FFFFFF0u); },
             kPublisher, false, "malformed PE"},
        Case{"OnlyTheDosHeader", "pe/good.exe", [](Bytes& b) { b.resize(0x40); }, kPublisher, false,
             "malformed PE"}),
    caseName);

// ---- Appended CMS signature ----

// Programs outside Windows only.
#ifndef _WIN32

constexpr size_t kTrailer = 12 + 28;

Edit flipFromEnd(size_t back) {
  return [back](Bytes& b) { b.at(b.size() - back) ^= 0x01; };
}

class AppendedSignatureTest : public testing::TestWithParam<Case> {};

TEST_P(AppendedSignatureTest, Verdict) {
  const Case& c = GetParam();
  TempDir dir;
  const fs::path path = prepare(dir, c.fixture, c.edit, c.name);
  const auto verdict = platform::verifyCodeSignature(path.string(), c.publisher, kCaFile);
  EXPECT_EQ(verdict.valid, c.valid) << verdict.reason;
  EXPECT_NE(verdict.reason.find(c.reason), std::string::npos) << verdict.reason;
}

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

#endif

// ---- Whatever the format ----

TEST(CodeSignature, RefusesWhatIsNoSignedFile) {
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
  EXPECT_FALSE(platform::verifyCodeSignature(good, kPublisher, kFixtures + "rogue-ca.pem").valid);
  EXPECT_FALSE(platform::verifyCodeSignature(good, kPublisher, kFixtures + "no-such-bundle.pem").valid);
  // The system store does not hold the test root.
  EXPECT_FALSE(platform::verifyCodeSignature(good, kPublisher, "").valid);
#ifndef _WIN32
  EXPECT_FALSE(platform::verifyCodeSignature(kFixtures + "linux/good", kPublisher, "").valid);
#endif
  // Trusting the rogue root makes its signer good.
  const auto rogue =
      platform::verifyCodeSignature(kFixtures + "pe/untrusted.exe", kPublisher, kFixtures + "rogue-ca.pem");
  EXPECT_TRUE(rogue.valid) << rogue.reason;
}

TEST(CodeSignature, EmptyPublisherAcceptsNothing) {
  EXPECT_FALSE(platform::verifyCodeSignature(kFixtures + "pe/good.exe", "", kCaFile).valid);
}

}  // namespace
