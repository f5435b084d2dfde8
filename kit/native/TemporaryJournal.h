#pragma once
// Where our temporary files may have been left, so that a run that ends
// early (a kill, a crash) leaves nothing for good, without a walk through
// every folder of a game at each start.
//
// Every run has a mark of its own, random, in the names of the temporary
// files it makes (ownPrefix). Beneath a storage folder a run keeps a journal
// there (".sns-journal-N", one for each launcher running at the time, held
// from its start while the run lives): its mark, then each folder in which it makes a
// temporary file, written down before the file is made. At its start a run
// takes every journal that no live run holds, and removes the files with
// that journal's mark from the folders it names; and the downloads that
// wait in the storage folder itself that nobody holds open. A live run's
// files carry a mark that no free journal has, so two launchers never take
// each other's.

#include <string>

namespace kit::native {

class TemporaryJournal {
public:
  // Names of our temporary files: a file being written (FileWriter), a
  // download too large for memory (TemporaryFile).
  inline static const std::string PARTIAL_PREFIX = ".sns-partial-";
  inline static const std::string DOWNLOAD_PREFIX = ".sns-download-";
  inline static const std::string JOURNAL_PREFIX = ".sns-journal-";

  // What the name of a temporary file of this run begins with: the prefix,
  // the run's mark and a "-".
  static const std::string& ownPrefix();

  // Held while a temporary file of ours exists in a folder.
  class Mark {
  public:
    Mark() = default;
    Mark(Mark&& other) noexcept : root_(std::move(other.root_)) { other.root_.clear(); }
    Mark& operator=(Mark&& other) noexcept;
    ~Mark() { release(); }
    // The temporary file is gone (renamed into place or removed).
    void release();

  private:
    friend class TemporaryJournal;
    std::string root_;  // the storage folder whose journal counts it; empty: none
  };

  // Before a temporary file is made in `folder`: beneath a storage folder,
  // the folder is in that storage folder's journal when this returns.
  static Mark note(const std::string& folder);
  // Removes what runs that have ended left beneath the storage folder
  // `root` (with its trailing separator), and takes this run's journal
  // there.
  static void sweep(const std::string& root);

  // A journal lists at most about this many folders once the run has no
  // temporary file left: then it starts again from its mark alone.
  static constexpr std::size_t FOLDERS_KEPT = 256;
};

}  // namespace kit::native
