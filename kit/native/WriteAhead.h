#pragma once
// Writes a known list of files ahead of their turn, on a few threads of its
// own, for a caller that hands them out one at a time in list order (an
// archive's extraction): while the caller is busy with one file, the next
// ones are already being made and written.
//
// Only what nobody sees is done ahead: a file's temporary file (FileWriter)
// and its bytes. The writer's reports wait for their callbacks, which the
// caller sets at the file's turn, and the rename is the caller's commit. A
// file whose folder does not exist yet is not started ahead (making the
// folder would show); nor is one whose opening fails (a folder at its name,
// which only its turn may clear): take() returns null for it and the caller
// writes it the ordinary way, when its turn comes. So it does for a file
// made before something was cleared out of the way of a write
// (FileSystem::clearings), which may have taken its folder.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "native/FileWriter.h"

namespace kit::native {

class WriteAhead {
public:
  struct File {
    std::string path;
    // Makes the file's source when its write starts: only the files being
    // written hold one (an inflater's state, say).
    std::function<FileWriter::Source()> source;
    std::optional<std::size_t> expected;
    // The bytes the source reads, counted against how far ahead the threads go.
    std::size_t inputBytes = 0;
    // Let go on the main loop's thread once the file is written.
    std::shared_ptr<void> keepAlive;
  };

  // At most this many files, and this many input bytes beyond the first
  // file, are worked on ahead of the caller.
  static constexpr std::size_t MAX_FILES_AHEAD = 256;
  static constexpr std::size_t MAX_BYTES_AHEAD = std::size_t{32} << 20;
  // Threads that have caught up sleep until this many files have room
  // ahead again: one wake-up for a batch of small files, not one a file.
  static constexpr std::size_t WAKE_BATCH = 32;

  explicit WriteAhead(std::vector<File> files);
  // Stops the threads; files written ahead and not taken leave nothing.
  ~WriteAhead();
  WriteAhead(const WriteAhead&) = delete;
  WriteAhead& operator=(const WriteAhead&) = delete;

  // The caller's turn has come to file `index`: its open writer, its write
  // running or done and its reports held, or null when it was not started
  // ahead. Every file before `index` is the caller's business from now on.
  std::shared_ptr<FileWriter> take(std::size_t index);

  // Whether the write of file `index` has ended (its writer taken or not):
  // whole, failed or damaged, as its writer says.
  bool written(std::size_t index) const {
    return index < slots_.size() && written_[index].load(std::memory_order_acquire);
  }

  // Threads for a list of this many files.
  static unsigned threadsFor(std::size_t files);

private:
  // Waiting: not started. Opening: a thread makes its writer. Open: the
  // writer is made, its write runs or has run. Taken: the caller's.
  enum class State { Waiting, Opening, Open, Taken };
  struct Slot {
    File file;
    State state = State::Waiting;
    // The turn at which its folder was found missing: not tried again
    // before the caller moves on.
    std::optional<std::size_t> missingAt;
    std::shared_ptr<FileWriter> writer;
  };

  // A file a thread has taken on: its slot, path and the caller's turn then.
  struct Claim {
    std::size_t index;
    std::string path;
    std::size_t turn;
  };
  // Files a thread takes on at a time.
  static constexpr std::size_t CLAIM = 4;
  // Input bytes of the files before the last one taken on at a time.
  static constexpr std::size_t CLAIM_BYTES = 64 * 1024;

  void run();
  // The next slot a thread may start, or -1; with the lock held.
  long nextSlot();
  // Whether threads that sleep are to be woken for the slots open now; with
  // the lock held.
  bool worthWaking();
  // Opens the claimed file, hands it over and writes it; without the lock.
  void write(const Claim& claim, std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable wake_;     // the threads: work or the end
  std::condition_variable changed_;  // the caller: a slot left Opening
  std::vector<Slot> slots_;
  std::vector<std::size_t> bytesBefore_;  // input bytes of the slots before each
  std::unique_ptr<std::atomic<bool>[]> written_;  // each slot's write has ended
  std::size_t turn_ = 0;
  std::size_t firstWaiting_ = 0;  // no slot below it waits to be started
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace kit::native
