#pragma once
// Bytes too many for the heap, kept in a temporary file: written in pieces,
// then mapped read-only and read as a byte source. The file loses its name
// the moment it is made, so nothing is left behind however the process ends;
// its space returns when the last window of it goes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "native/MappedFile.h"
#include "runtime/Bytes.h"

namespace kit::native {

class TemporaryFile : public runtime::ByteSource {
public:
  // A new empty file in `folder`, or null with `error` set.
  static std::shared_ptr<TemporaryFile> create(const std::string& folder, std::string& error);
  ~TemporaryFile() override;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Before map(): adds bytes at the end, or starts again from nothing.
  bool append(const std::uint8_t* data, std::size_t n, std::string& error);
  bool truncate(std::string& error);
  std::size_t written() const { return size_; }
  // Makes what was written readable through data(); no appends afterwards.
  bool map(std::string& error);

  // Whether the bytes written so far can be given a name in a folder
  // (Folder::linkFile) instead of being copied there.
  bool linkable() const { return linkable_; }
  FileHandle handle() const { return fd_; }

  const std::uint8_t* data() const override;
  std::size_t size() const override { return size_; }
  void release(std::size_t offset, std::size_t length) const override;

private:
  TemporaryFile() = default;
  void drop(std::size_t first, std::size_t last) const;

  FileHandle fd_ = NO_FILE;
  bool linkable_ = false;  // nameless by the file system's own means, so it can be linked
  // Released ranges come mostly one after the other (an archive read in
  // order); they are gathered and let go in large steps, since each call
  // to the kernel costs every thread of the process a TLB flush.
  mutable std::mutex mutex_;
  mutable std::size_t pendingFirst_ = 0, pendingLast_ = 0;
  std::size_t size_ = 0;
  const void* map_ = nullptr;
};

}  // namespace kit::native
