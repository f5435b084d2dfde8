#pragma once
// Writing one file so that it is replaced whole or not at all: the bytes go
// to a temporary file beside the target, which commit() renames over it (a
// new file, where the system allows, to a file with no name at all, which
// commit() names).
// A writer that is dropped without commit(), or whose write fails, removes
// its temporary file at once, so a failed write leaves the old file (or none)
// in place and nothing beside it. Temporary files are named with
// TEMPORARY_PREFIX; those that a run ended early (a kill, an exit) left
// are removed by the next run (TemporaryJournal).
//
// A link at the target's name that leads to a file has that file replaced,
// in its own folder; any other link there is itself replaced. Beneath a
// storage folder (FileSystem) a folder at the target's name is removed
// first, with all it holds.
//
// Writes run either on the calling thread (write) or on the kit's one file
// worker thread (writeAsync), which reports through callbacks that run on
// that worker.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "native/Folder.h"
#include "native/TemporaryJournal.h"

namespace kit::native {

class TemporaryFile;

class FileWriter : public std::enable_shared_from_this<FileWriter> {
public:
  // Called on the worker after each piece written: bytes handed to the
  // writer so far, and how many of them are not in the file yet.
  using ProgressFn = std::function<void(double bytesTotal, double bytesPending)>;
  using ErrorFn = std::function<void(const std::string& message)>;

  // Makes the missing parent folders and clears what stands in their way or
  // the file's (unless `makeFolders` is false, for a writer made ahead of
  // its turn: a missing folder or one at the file's name is then a
  // failure), and the temporary file. Throws runtime::Thrown when either
  // cannot be made.
  static std::shared_ptr<FileWriter> open(const std::string& path, bool makeFolders = true);
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;

  const std::string& path() const { return path_; }

  inline static const std::string TEMPORARY_PREFIX = TemporaryJournal::PARTIAL_PREFIX;
  // The source error of a counted write whose source ends before its count.
  inline static const std::string SOURCE_ENDED_SHORT = "Fewer bytes than announced";

  // Blocking write; throws runtime::Thrown on failure.
  void write(const std::uint8_t* data, std::size_t n);

  // Before anything else is written: makes the bytes of `file` the file's
  // first bytes by linking it in as the temporary file, without copying
  // them; later writes go after them. False when it cannot be linked (see
  // TemporaryFile::linkAt); nothing has changed then.
  bool adopt(const TemporaryFile& file);

  // Queues bytes for the worker. `keepAlive` is held until the bytes are
  // written and released on the main loop's thread.
  // Reports made before the callbacks are set are held and handed to them,
  // in order, when they are: a write may run before anyone listens.
  void setCallbacks(ProgressFn progress, ErrorFn error);
  void writeAsync(std::vector<std::uint8_t> bytes, std::shared_ptr<void> keepAlive);
  // Queues `n` bytes at `data` without copying them: `owner` keeps them
  // alive, and nobody may change them until they are written.
  void writeAsync(const std::uint8_t* data, std::size_t n, std::shared_ptr<const void> owner,
                  std::shared_ptr<void> keepAlive);

  // The bytes of a write that are made while it runs, piece by piece (an
  // entry inflated as it is written): returns the next piece's length, 0 at
  // the end, with `piece` pointing at it, either in `buffer` (`room` bytes)
  // or in bytes of the source's own. Throws runtime::Thrown when the bytes
  // cannot be made (damaged data).
  using Source = std::function<std::size_t(std::uint8_t* buffer, std::size_t room, const std::uint8_t*& piece)>;
  // Queues the bytes of `source`, counted as `expected` bytes handed over
  // (unknown: progress is reported once, at the end). A source that throws
  // ends the write: nothing more goes to the file, the last progress report
  // has nothing pending, sourceError() says why and commit() leaves no file.
  void writeAsyncFrom(Source source, std::optional<std::size_t> expected, std::shared_ptr<void> keepAlive);
  // The same job run at once on the calling thread, callbacks included: for
  // a small write, cheaper than the two thread hand-offs of the worker, or
  // on a thread of a WriteAhead.
  void writeHereFrom(const Source& source, std::optional<std::size_t> expected);
  // A blocking write of the source; its failure propagates.
  void writeFrom(const Source& source);
  // Why a queued source failed; empty while none did.
  std::string sourceError() const;

  // Waits for queued writes, then renames the temporary file over the
  // target. Throws runtime::Thrown when a write failed or the rename does;
  // the temporary file is gone afterwards either way.
  void commit();
  // For a file that has no name yet (see open): gives it the target's name
  // when nothing has that name, as commit() would, and true; false with
  // nothing changed otherwise (the name taken, a failed write, a file with
  // a temporary name), for commit() to do the rest. A file so named can
  // take it back (unname) until the writer goes.
  bool nameIfFree();
  // Removes the name nameIfFree gave.
  void unname();
  // Drops the temporary file (after any queued write has finished).
  void abandon();
  // Whether a queued write has failed; its message has gone to the error callback.
  bool failed() const;
  // At the file's turn, for a writer made ahead of it: a folder that has
  // come to stand at the target's name is cleared as open() clears it, or
  // what open() would throw is thrown (the writer is not to be used then).
  // What stands at the name now.
  Folder::Kind checkTarget(bool clear = true);
  // FileSystem::clearings() when the writer was opened: a later removal may
  // have taken its folder.
  std::uint64_t clearingsAtOpen() const { return clearings_; }
  // FileSystem::folderMakings() when the writer checked its target: while
  // it stays the same, no folder of this process's making is at its name.
  std::uint64_t folderMakingsAtOpen() const { return folderMakings_; }

private:
  explicit FileWriter(std::string path) : path_(std::move(path)) {}
  void waitIdle();
  void runJob(const std::uint8_t* data, std::size_t size);
  void dropTemporary();
  // The target is a link: a linked file is replaced in its own folder.
  void followLink();
  // commit() of an unnamed file: it takes the target's name.
  bool nameUnnamed(std::string& error);
  void runSourceJob(const Source& source, bool counted);
  // A write on the calling thread: begun (counted as queued) and ended.
  void beginHere(std::optional<std::size_t> expected);
  void endHere();
  void report(double total, double pending);
  void reportError(const std::string& message);
  friend class FileWorker;
  friend class WriteAhead;

  std::string path_;
  std::string name_;      // the target's name in its folder (a linked file's in its own)
  std::string tempName_;  // the temporary file's name in that folder
  Folder folder_;
  FileHandle fd_ = NO_FILE;
  TemporaryJournal::Mark mark_;  // while the temporary file exists
  bool unnamed_ = false;          // the file has no name yet (createUnnamedFile)
  std::uint64_t clearings_ = 0;
  std::uint64_t folderMakings_ = 0;
  bool done_ = false;  // committed or abandoned
  bool namedIfFree_ = false;

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  int queued_ = 0;
  double total_ = 0;    // bytes handed over so far
  double written_ = 0;  // bytes in the file so far
  bool failed_ = false;
  std::string error_;
  std::string sourceError_;
  ProgressFn progress_;
  ErrorFn errorFn_;
  // Reports waiting for their callbacks; a pending count below 0 marks an error.
  std::mutex reportMutex_;
  std::vector<std::pair<double, double>> heldProgress_;
  std::string heldError_;
  bool listening_ = false;
};

}  // namespace kit::native
