// The TLS server check on Windows, with the test CA made trusted in the
// Wine prefix by the trust-ca helper.

#include <gtest/gtest.h>
#include <windows.h>
#include <wincrypt.h>

#include <filesystem>
#include <string>

#include "platform/ChildProcess.h"
#include "platform/windows/Certificates.h"
#include "platform/windows/TlsChain.h"
#include "platform/windows/Utf16.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::windows;

const std::string kTls = std::string(SNS_FIXTURES_DIR) + "/tls/";
const std::string kTrustCa = std::string(SNS_BUILD_DIR) + "/tests/helpers/trust-ca/trust-ca.exe";

struct CertFree {
  void operator()(const CERT_CONTEXT* cert) const { CertFreeCertificateContext(cert); }
};
using Cert = std::unique_ptr<const CERT_CONTEXT, CertFree>;

// The first certificate of a PEM file, as a server would present it: alone.
Cert serverCertificate(const std::string& file) {
  std::string error;
  CertStore store = loadPemBundle(kTls + file, error);
  EXPECT_TRUE(store) << error;
  return Cert(store ? CertEnumCertificatesInStore(store.get(), nullptr) : nullptr);
}

int runTrustCa(const std::vector<std::optional<std::string>>& args) {
  auto line = toUtf16(platform::windowsCommandLine(kTrustCa, args)).value();
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return -1;
  WaitForSingleObject(info.hProcess, 60000);
  DWORD code = 1;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return static_cast<int>(code);
}

// The prefix keeps trusting the test CA afterwards (see the helper); the
// untrusted server's CA is never imported.
void trustTestCa() { ASSERT_EQ(runTrustCa({kTls + "ca.pem"}), 0); }

struct Case {
  const char* name;
  const char* cert;
  const char* host;
  const char* failure;  // part of the reason; null: trusted
};

void expectVerdict(const Case& c) {
  const Cert cert = serverCertificate(c.cert);
  const auto failure = serverCertificateFailure(cert.get(), c.host);
  if (!c.failure) {
    EXPECT_FALSE(failure) << c.name << ": " << *failure;
  } else {
    ASSERT_TRUE(failure) << c.name << ": trusted";
    EXPECT_NE(failure->find(c.failure), std::string::npos) << c.name << ": " << *failure;
  }
}

TEST(TlsChainWindows, WithTheTestCaTrustedOnlyItsServerPassesAndOnlyForItsName) {
  trustTestCa();
  for (const Case& c : {
           Case{"Localhost", "server.pem", "localhost", nullptr},
           Case{"NameInOtherCase", "server.pem", "LocalHost", nullptr},
           Case{"OtherName", "server.pem", "update.orlune.example", "does not name"},
           Case{"NamePrefix", "server.pem", "localhos", "does not name"},
           Case{"UntrustedCa", "untrusted-server.pem", "localhost", "issuer"},
           Case{"NoHost", "server.pem", "", "no host"},
       })
    expectVerdict(c);
}

TEST(TlsChainWindows, NothingIsTrustedWithoutACertificate) {
  EXPECT_TRUE(serverCertificateFailure(nullptr, "localhost"));
  EXPECT_TRUE(serverChainFailure(nullptr, "localhost"));
}

}  // namespace

