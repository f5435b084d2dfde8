#pragma once
// Where our temporary files may have been left, so that a run that ends
// early (a kill, a crash, a lost power supply aside) leaves nothing for
// good, without a walk through every folder of a game at each start.
//
// Beneath a storage folder, a run writes down each folder in which it makes
// a temporary file, before it makes it, in a journal of its own in the
// storage folder (".sns-journal-N", one per launcher running at the time,
// held locked while the run lives; emptied whenever the run has no
// temporary file left). At its start a run takes every journal that no
// live run holds and removes our temporary files from the folders it
// names, and from the storage folder itself (where downloads wait). A
// temporary file is removed only when no process has it open (Folder::
// removeUnused), so two launchers never take each other's live files.

#include <string>

namespace kit::native {

class TemporaryJournal {
public:
  // Names of our temporary files: a file being written (FileWriter), a
  // download too large for memory (TemporaryFile).
  inline static const std::string PARTIAL_PREFIX = ".sns-partial-";
  inline static const std::string DOWNLOAD_PREFIX = ".sns-download-";
  inline static const std::string JOURNAL_PREFIX = ".sns-journal-";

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
  // `root` (with its trailing separator).
  static void sweep(const std::string& root);
  static bool isTemporaryName(const std::string& name);
};

}  // namespace kit::native
