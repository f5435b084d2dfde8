#include "native/TemporaryJournal.h"

#include <map>
#include <mutex>
#include <random>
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
  bool taken = false;             // a journal was looked for
  std::set<std::string> folders;  // written down since it last started again
  int live = 0;                   // temporary files that exist now
};

std::mutex mutex;
std::map<std::string, Journal> journals;

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The run's mark, then a NUL: how a journal begins.
const std::string& header() {
  static const std::string text = [] {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937_64 random{(static_cast<std::uint64_t>(seed()) << 32) ^ seed()};
    std::string mark;
    for (int i = 0; i < 10; ++i) mark += letters[random() % (sizeof letters - 1)];
    return mark + '\0';
  }();
  return text;
}

bool write(FileHandle file, const std::string& text) {
  std::string ignored;
  return writeAll(file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), ignored);
}

// Removes the files with an ended run's mark that its journal names, then
// empties the journal.
void sweepJournal(FileHandle file) {
  std::string text;
  std::uint8_t buffer[64 * 1024];
  std::string error;
  for (long long n; (n = readSome(file, buffer, sizeof buffer, error)) > 0;)
    text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
  // Its mark, then folders, each ended by a NUL, which no path holds.
  std::vector<std::string> parts;
  for (std::size_t from = 0, end; (end = text.find('\0', from)) != std::string::npos; from = end + 1)
    parts.push_back(text.substr(from, end - from));
  if (!parts.empty() && !parts[0].empty()) {
    const std::string prefix = TemporaryJournal::PARTIAL_PREFIX + parts[0] + "-";
    std::set<std::string> folders(parts.begin() + 1, parts.end());
    for (auto& path : folders) {
      Folder folder;
      if (!folder.open(path, error)) continue;
      for (auto& name : folder.names())
        if (startsWith(name, prefix)) folder.removeFile(name, error);
    }
  }
  emptyFile(file, error);
}

// The first journal of the storage folder that no live run holds, swept of
// what an ended run wrote in it, begun with this run's mark.
FileHandle takeJournal(const std::string& root) {
  for (int n = 0; n < MAX_JOURNALS; ++n) {
    bool held = false;
    std::string error;
    FileHandle file = openHeldFile(root + TemporaryJournal::JOURNAL_PREFIX + std::to_string(n), held, error);
    if (file == NO_FILE) continue;
    sweepJournal(file);
    if (write(file, header())) return file;
    closeFile(file, error);
  }
  return NO_FILE;
}

}  // namespace

const std::string& TemporaryJournal::ownPrefix() {
  static const std::string prefix = PARTIAL_PREFIX + header().substr(0, header().size() - 1) + "-";
  return prefix;
}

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
  // Nothing of this run's is left anywhere: a long list starts again.
  if (--journal.live == 0 && journal.folders.size() >= FOLDERS_KEPT) {
    std::string ignored;
    if (emptyFile(journal.file, ignored) && write(journal.file, header())) journal.folders.clear();
  }
}

namespace {
// This run's journal of the storage folder, taken the first time it is asked
// for; with the lock held.
Journal& journalOf(const std::string& root) {
  Journal& journal = journals[root];
  if (!journal.taken) {
    journal.taken = true;
    journal.file = takeJournal(root);
  }
  return journal;
}
}  // namespace

TemporaryJournal::Mark TemporaryJournal::note(const std::string& folder) {
  Mark mark;
  std::string root = FileSystem::storageFolderOf(folder);
  if (root.empty()) return mark;
  std::lock_guard lock(mutex);
  Journal& journal = journalOf(root);
  ++journal.live;
  mark.root_ = root;
  if (journal.file != NO_FILE && !journal.folders.count(folder) && write(journal.file, folder + '\0'))
    journal.folders.insert(folder);
  return mark;
}

void TemporaryJournal::sweep(const std::string& root) {
  Folder folder;
  std::string error;
  if (!folder.open(root, error)) return;
  for (auto& name : folder.names()) {
    if (startsWith(name, DOWNLOAD_PREFIX)) {
      // A live run's download has no name (POSIX) or is held open where no
      // removal can take it (Windows): what is here was left.
      folder.removeFile(name, error);
    } else if (startsWith(name, JOURNAL_PREFIX)) {
      bool held = false;
      FileHandle file = openHeldFile(root + name, held, error);
      if (file == NO_FILE) continue;
      sweepJournal(file);
      closeFile(file, error);
    }
  }
  // This run's own, held from its start whether or not it writes.
  std::lock_guard lock(mutex);
  journalOf(root);
}

}  // namespace kit::native
