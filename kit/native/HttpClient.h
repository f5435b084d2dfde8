#pragma once
// HTTP(S) GET transfers over libcurl on one kit worker thread. All transfers
// go through one multi handle, so they share its connection cache: requests
// to the same host reuse an open connection.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "native/TemporaryFile.h"

namespace kit::native {

struct HttpTransfer {
  std::string url;
  // The response body goes straight in here. The worker owns it until
  // onDone has been called; nobody else may touch it meanwhile.
  std::vector<std::uint8_t>* body = nullptr;
  // A body of more than `spillAbove` bytes (0: none) goes to a temporary
  // file in `spillFolder` instead, as it arrives; when onDone reports
  // success, `spilled` holds it, mapped, and `body` is empty.
  std::size_t spillAbove = 0;
  std::string spillFolder;
  std::shared_ptr<TemporaryFile> spilled;
  // A body of more than this many bytes (0: no limit) fails the transfer
  // as soon as its length is announced or reached.
  std::uint64_t maxBytes = 0;
  // Called on the worker: after the pieces of the body that one round of
  // the worker received (bytesTotal 0 when the server sends no length), and
  // once at the end (error empty on success). The worker lets go of both
  // right after onDone, on the main loop's thread.
  std::function<void(double bytesLoaded, double bytesTotal)> onProgress;
  std::function<void(bool ok, const std::string& error)> onDone;

  std::atomic<bool> cancelled{false};
};

class HttpClient {
public:
  static HttpClient& shared();

  // Starts a GET; the transfer's callbacks report on it.
  void start(const std::shared_ptr<HttpTransfer>& transfer);
  // Stops a transfer; neither callback runs for it afterwards.
  void cancel(const std::shared_ptr<HttpTransfer>& transfer);

  // How many transfers have been started in this process.
  std::uint64_t startedCount() const { return started_.load(); }

  // Connection limits of every transfer.
  static constexpr long CONNECT_TIMEOUT_S = 30;
  static constexpr long STALL_TIME_S = 60;
  static constexpr long MAX_REDIRECTS = 10;
  // Bytes handed to a transfer per write callback at most.
  static constexpr long RECEIVE_BUFFER = 256 * 1024;

  struct Worker;

private:
  HttpClient();
  Worker* worker_;
  std::atomic<std::uint64_t> started_{0};
};

}  // namespace kit::native
