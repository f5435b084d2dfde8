#include "native/windows/ServerCheck.h"

#include "native/ServerCheck.h"

#include <curl/curl.h>

#include <memory>
#include <string>

#include "platform/windows/TlsChain.h"

namespace kit::native::windows {

namespace {

struct UrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Host of the URL the request goes to, after any redirect.
bool hostOf(CURL* easy, std::string& host) {
  char* effective = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK || !effective) return false;
  std::unique_ptr<CURLU, UrlFree> url(curl_url());
  char* part = nullptr;
  if (!url || curl_url_set(url.get(), CURLUPART_URL, effective, 0) != CURLUE_OK) return false;
  if (curl_url_get(url.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK) return false;
  host = part;
  curl_free(part);
  return true;
}

}  // namespace

int refuseUntrustedServer(void* easy, char*, char*, int, int) {
  CURL* e = static_cast<CURL*>(easy);
  auto refuse = [e](const std::string& why) {
    char* failure = nullptr;
    if (curl_easy_getinfo(e, CURLINFO_PRIVATE, &failure) == CURLE_OK && failure)
      *reinterpret_cast<std::string*>(failure) = "server refused: " + why;
    return CURL_PREREQFUNC_ABORT;
  };
  std::string host;
  if (!hostOf(e, host)) return refuse("no host in the URL");
  const curl_tlssessioninfo* tls = nullptr;
  if (curl_easy_getinfo(e, CURLINFO_TLS_SSL_PTR, &tls) != CURLE_OK || !tls ||
      tls->backend != CURLSSLBACKEND_SCHANNEL || !tls->internals)
    return refuse("no Schannel connection");
  // Schannel's internals are the connection's CtxtHandle.
  const auto failure = platform::windows::serverChainFailure(static_cast<const _SecHandle*>(tls->internals), host);
  return failure ? refuse(*failure) : CURL_PREREQFUNC_OK;
}

}  // namespace kit::native::windows

namespace kit::native {

// Schannel under Wine accepts any server the system store is asked about:
// the chain is checked before the request goes out.
void checkServerAgainstSystemStore(void* easy, std::string* failure) {
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, windows::refuseUntrustedServer);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, easy);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, failure);
}

}  // namespace kit::native
