// What Windows gives the shared PE signature table: the digest by CNG, and
// osslsigncode's verdict from the Unix side of Wine.

#include <windows.h>
#include <bcrypt.h>

#include "../CodeSignatureFixtures.h"

namespace code_signature_test {

Bytes sha256(const Bytes& data) {
  Bytes digest(32);
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
  BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
  BCryptHashData(hash, const_cast<PUCHAR>(data.data()), static_cast<ULONG>(data.size()), 0);
  BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
  BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return digest;
}

namespace {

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

}  // namespace

std::optional<bool> osslsigncodeAccepts(const fs::path& path) {
  const fs::path status = path.parent_path() / (path.filename().wstring() + L".osslsigncode");
  const auto ca = unixPath(fs::path(std::u8string(kCaFile.begin(), kCaFile.end())));
  const auto in = unixPath(path);
  const auto out = unixPath(status);
  if (!ca || !in || !out) return std::nullopt;  // not Wine
  const std::string script =
      "osslsigncode verify -CAfile \"$1\" -TSA-CAfile \"$1\" -in \"$2\" >/dev/null 2>&1; echo $? >\"$3.tmp\"; mv \"$3.tmp\" \"$3\"";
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

}  // namespace code_signature_test
