#pragma once
// HTTP(S) GET transfers over libcurl on one kit worker thread. All transfers
// go through one multi handle, so they share its connection cache: requests
// to the same host reuse an open connection; a few run at once.
//
// Only a whole, plain answer is a body: status 200, at most one announced
// length and a body of exactly that length, and no content or transfer
// coding beyond chunked (nothing else is asked for). Anything else fails the
// transfer, as does a URL with a control character or a space in it, and a
// transfer that stays under the speed floor for its time.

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
  // The whole transfer must end within this many seconds (0: no deadline).
  long deadlineSeconds = 0;
  // A request made ahead of need: while `hold` is HELD, a body found larger
  // than `holdLimit` bytes (0: any size) ends the transfer and turns `hold`
  // to DROPPED. Whoever turns HELD into RELEASED first decides.
  enum Hold { NOT_HELD, HELD, RELEASED, DROPPED };
  std::atomic<int> hold{NOT_HELD};
  std::uint64_t holdLimit = 0;
  // Called on the worker: after the pieces of the body that one round of
  // the worker received (bytesTotal 0 when the server sends no length), and
  // once at the end (error empty on success). The worker lets go of both
  // right after onDone, on the main loop's thread.
  std::function<void(double bytesLoaded, double bytesTotal)> onProgress;
  std::function<void(bool ok, const std::string& error)> onDone;

  std::atomic<bool> cancelled{false};
};

// What every transfer has to keep up: one that moves fewer than
// floorBytesPerSecond for floorSeconds in a row (a server that stalls or
// drips) has failed. A real connection, however slow, clears the floor.
struct TransferLimits {
  long floorBytesPerSecond = 1024;
  long floorSeconds = 30;
  // When not 0, replaces the deadline of every transfer that has one.
  long deadlineSeconds = 0;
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
  // How many times the transfer thread has woken so far: it sleeps until
  // there is something to do, so this grows with work, not with time.
  std::uint64_t wakeCount() const;

  // The limits that transfers started from now on run under. A test build
  // takes them from SNS_TEST_TRANSFER_LIMITS when it is set
  // ("FLOOR_BYTES_PER_S:FLOOR_S:DEADLINE_S"), so that its tests of slow
  // servers run in seconds.
  TransferLimits limits() const;
  void setLimits(const TransferLimits& limits);

  // Connection limits of every transfer.
  static constexpr long CONNECT_TIMEOUT_S = 30;
  static constexpr long MAX_REDIRECTS = 10;
  // Transfers that run at once at most, each on a connection of its own;
  // further ones wait, in the order they were started, for one to end.
  static constexpr int MAX_TRANSFERS = 4;
  // Bytes handed to a transfer per write callback at most.
  static constexpr long RECEIVE_BUFFER = 256 * 1024;

  struct Worker;

private:
  HttpClient();
  Worker* worker_;
  std::atomic<std::uint64_t> started_{0};
};

}  // namespace kit::native
