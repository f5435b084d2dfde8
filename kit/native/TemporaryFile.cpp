#include "native/TemporaryFile.h"

#include <algorithm>
#include <utility>

namespace kit::native {

std::shared_ptr<TemporaryFile> TemporaryFile::create(const std::string& folder, std::string& error) {
  std::string why;
  bool linkable = false;
  FileHandle fd = createNamelessFile(folder, linkable, why);
  if (fd == NO_FILE) {
    error = "cannot make a temporary file in " + folder + ": " + why;
    return nullptr;
  }
  std::shared_ptr<TemporaryFile> f(new TemporaryFile);
  f->fd_ = fd;
  f->linkable_ = linkable;
  return f;
}

TemporaryFile::~TemporaryFile() {
  if (map_) unmap(map_, size_);
  std::string ignored;
  if (fd_ != NO_FILE) closeFile(fd_, ignored);
}

bool TemporaryFile::append(const std::uint8_t* data, std::size_t n, std::string& error) {
  std::string why;
  if (!writeAll(fd_, data, n, why)) {
    error = "cannot write the temporary file: " + why;
    return false;
  }
  size_ += n;
  return true;
}

bool TemporaryFile::truncate(std::string& error) {
  std::string why;
  if (!emptyFile(fd_, why)) {
    error = "cannot empty the temporary file: " + why;
    return false;
  }
  size_ = 0;
  return true;
}

bool TemporaryFile::map(std::string& error) {
  if (size_ == 0) return true;
  std::string why;
  const void* m = mapReadOnly(fd_, size_, why);
  if (!m) {
    error = "cannot map the temporary file: " + why;
    return false;
  }
  map_ = m;
  return true;
}

const std::uint8_t* TemporaryFile::data() const {
  static const std::uint8_t none = 0;
  return map_ ? static_cast<const std::uint8_t*>(map_) : &none;
}

namespace {
// Pages read are let go a few MiB at a time: what stays mapped counts in
// the process's memory, and an archive of many small files is read far
// ahead of the writes' turn only by a few hundred files.
constexpr std::size_t RELEASE_BATCH = std::size_t{4} << 20;
// Ranges this close count as one: the gap between two entries' data (a
// header) has been read as well.
constexpr std::size_t RELEASE_GAP = std::size_t{1} << 20;
}

void TemporaryFile::release(std::size_t offset, std::size_t length) const {
  if (!map_ || offset >= size_) return;
  std::size_t end = std::min(size_, offset + length);
  // Ranges are let go outside the lock: a few MiB of pages take a while to
  // unmap, and every entry read meanwhile reports its own range here.
  std::pair<std::size_t, std::size_t> first{0, 0}, second{0, 0};
  {
    std::lock_guard lock(mutex_);
    if (pendingLast_ > pendingFirst_ && offset <= pendingLast_ + RELEASE_GAP &&
        end + RELEASE_GAP >= pendingFirst_) {
      pendingFirst_ = std::min(pendingFirst_, offset);
      pendingLast_ = std::max(pendingLast_, end);
    } else {
      first = {pendingFirst_, pendingLast_};
      pendingFirst_ = offset;
      pendingLast_ = end;
    }
    if (pendingLast_ - pendingFirst_ >= RELEASE_BATCH || pendingLast_ == size_) {
      second = {pendingFirst_, pendingLast_};
      pendingFirst_ = pendingLast_ = 0;
    }
  }
  drop(first.first, first.second);
  drop(second.first, second.second);
}

void TemporaryFile::drop(std::size_t from, std::size_t to) const {
  if (to <= from) return;
  // Only whole pages inside the range: a page it shares with a neighbour may
  // still be read.
  static const std::size_t page = pageSize();
  std::size_t first = (from + page - 1) / page * page;
  std::size_t last = to == size_ ? to : to / page * page;
  if (last <= first) return;
  dropPages(static_cast<const std::uint8_t*>(map_) + first, last - first);
}

}  // namespace kit::native
