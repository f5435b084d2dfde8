#pragma once
// Windows: the TLS server's certificate chain checked before a request is
// sent, for transfers that trust the system store. Under Wine, Schannel
// accepts any server there (with a CA bundle set it refuses correctly).

namespace kit::native::windows {

// A CURLOPT_PREREQFUNCTION; its CURLOPT_PREREQDATA is the easy handle, whose
// CURLOPT_PRIVATE is the std::string that takes the reason of a refusal.
// Lets a request go out only over a connection whose server certificate
// chains to the system's Root store and names the URL's host.
int refuseUntrustedServer(void* easy, char* primaryIp, char* localIp, int primaryPort, int localPort);

}  // namespace kit::native::windows
