#include "native/TemporaryJournal.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "native/FileSystem.h"
#include "native/Folder.h"
#include "native/MappedFile.h"

namespace kit::native {

namespace {

// Journals beyond this many launchers at once are not kept: their
// temporary files are then found by no one.
constexpr int MAX_JOURNALS = 32;

// This run's journal in one storage folder.
struct Journal {
  FileHandle file = NO_FILE;
  bool taken = false;              // a journal was looked for
  std::set<std::string> folders;   // written down since it was last emptied
  int live = 0;                    // temporary files that exist now
};

std::mutex mutex;
std::map<std::string, Journal> journals;

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Removes our temporary files from a folder, those still open left alone.
void sweepFolder(const std::string& path) {
  Folder folder;
  std::string ignored;
  if (!folder.open(path, ignored)) return;
  for (auto& name : folder.names())
    if (TemporaryJournal::isTemporaryName(name)) folder.removeUnused(name);
}

// Sweeps every folder that a journal of an ended run names, then empties it.
void sweepJournal(FileHandle file) {
  std::string text;
  std::uint8_t buffer[64 * 1024];
  std::string error;
  for (long long n; (n = readSome(file, buffer, sizeof buffer, error)) > 0;)
    text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
  // Folders end with a NUL, which no path holds.
  std::set<std::string> folders;
  for (std::size_t from = 0, end; (end = text.find('\0', from)) != std::string::npos; from = end + 1)
    folders.insert(text.substr(from, end - from));
  for (auto& folder : folders) sweepFolder(folder);
  emptyFile(file, error);
}

// The first journal of the storage folder that no live run holds, swept of
// what an ended run wrote in it.
FileHandle takeJournal(const std::string& root) {
  for (int n = 0; n < MAX_JOURNALS; ++n) {
    bool held = false;
    std::string error;
    FileHandle file = openHeldFile(root + TemporaryJournal::JOURNAL_PREFIX + std::to_string(n), held, error);
    if (file == NO_FILE) continue;
    sweepJournal(file);
    return file;
  }
  return NO_FILE;
}

}  // namespace

TemporaryJournal::Mark& TemporaryJournal::Mark::operator=(Mark&& other) noexcept {
  if (this != &other) {
    release();
    root_ = std::move(other.root_);
    other.root_.clear();
  }
  return *this;
}

void TemporaryJournal::Mark::release() {
  if (root_.empty()) return;
  std::lock_guard lock(mutex);
  Journal& journal = journals[root_];
  root_.clear();
  // Nothing of ours is left anywhere: the list starts again.
  if (--journal.live == 0 && !journal.folders.empty()) {
    std::string ignored;
    if (emptyFile(journal.file, ignored)) journal.folders.clear();
  }
}

TemporaryJournal::Mark TemporaryJournal::note(const std::string& folder) {
  Mark mark;
  std::string root = FileSystem::storageFolderOf(folder);
  if (root.empty()) return mark;
  std::lock_guard lock(mutex);
  Journal& journal = journals[root];
  if (!journal.taken) {
    journal.taken = true;
    journal.file = takeJournal(root);
  }
  ++journal.live;
  mark.root_ = root;
  if (journal.file != NO_FILE && !journal.folders.count(folder)) {
    std::string entry = folder + '\0';
    std::string ignored;
    if (writeAll(journal.file, reinterpret_cast<const std::uint8_t*>(entry.data()), entry.size(), ignored))
      journal.folders.insert(folder);
  }
  return mark;
}

void TemporaryJournal::sweep(const std::string& root) {
  Folder folder;
  std::string error;
  if (!folder.open(root, error)) return;
  for (auto& name : folder.names()) {
    if (isTemporaryName(name)) {
      folder.removeUnused(name);
    } else if (startsWith(name, JOURNAL_PREFIX)) {
      bool held = false;
      FileHandle file = openHeldFile(root + name, held, error);
      if (file == NO_FILE) continue;
      sweepJournal(file);
      closeFile(file, error);
    }
  }
}

bool TemporaryJournal::isTemporaryName(const std::string& name) {
  return startsWith(name, PARTIAL_PREFIX) || startsWith(name, DOWNLOAD_PREFIX);
}

}  // namespace kit::native
