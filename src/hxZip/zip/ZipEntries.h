#pragma once
// The entries of an opened archive in archive order (ZipFile.__contents), and
// the map from entry path to the last entry of that path (__contentsMap).
//
// An entry is kept compact: where its bytes lie in the archive, its sizes,
// CRC-32 and time, its path in one block of names. Its record (ZipObject) is
// made the first time somebody asks for it and kept from then on, so every
// access gives the same record. An extraction that nobody watches entry by
// entry reads the compact form and makes no records at all: the entries of a
// game of 100,000 files take some 10 MB instead of 45.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hxZip/zip/ZipObject.h"
#include "runtime/Bytes.h"
#include "runtime/zip/Reader.h"

namespace hxZip::zip {

class ZipEntries {
public:
  // What the reader found of one entry, as its record is made from it.
  struct Compact {
    std::uint64_t dataAt = 0, dataLength = 0;  // its stored bytes in the archive
    std::uint64_t declaredSize = 0;            // with `declared`
    std::uint64_t inflatedSize = 0;            // with `inflatedLater`
    std::size_t nameAt = 0;
    std::uint32_t time = 0;  // the date and time, packed
    std::uint32_t crc = 0;   // with `hasCrc`
    std::int32_t dataSize = 0;
    std::uint16_t nameLength = 0;
    bool compressed = false, hasCrc = false, declared = false, inflatedLater = false;
  };

  ZipEntries() = default;
  ZipEntries(const ZipEntries&) = delete;
  ZipEntries& operator=(const ZipEntries&) = delete;

  std::size_t size() const { return compact_.size(); }
  bool empty() const { return compact_.empty(); }
  // The record of entry `i`, made on the first access.
  ZipObjectPtr operator[](std::size_t i) const;

  class const_iterator {
  public:
    using value_type = ZipObjectPtr;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    const_iterator(const ZipEntries* list, std::size_t at) : list_(list), at_(at) {}
    ZipObjectPtr operator*() const { return (*list_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      auto was = *this;
      ++at_;
      return was;
    }
    bool operator==(const const_iterator& o) const { return at_ == o.at_; }

  private:
    const ZipEntries* list_ = nullptr;
    std::size_t at_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // Entry `i` without making its record: the record when it is made (its
  // fields may have been changed since), else the compact form.
  const ZipObjectPtr& made(std::size_t i) const {
    static const ZipObjectPtr none;
    auto it = made_.find(i);
    return it == made_.end() ? none : it->second;
  }
  const Compact& compact(std::size_t i) const { return compact_[i]; }
  // Its path as the archive stores it.
  std::string_view storedPath(std::size_t i) const {
    return std::string_view(names_).substr(compact_[i].nameAt, compact_[i].nameLength);
  }
  // Its path now: the record's when it is made.
  std::string_view path(std::size_t i) const {
    const ZipObjectPtr& entry = made(i);
    return entry ? std::string_view(entry->path) : storedPath(i);
  }
  bool isDirectory(std::size_t i) const {
    const ZipObjectPtr& entry = made(i);
    return entry ? entry->isDirectory : storedPath(i).ends_with('/');
  }
  // The archive's bytes that the compact entries lie in.
  const runtime::ByteStore& bytes() const { return bytes_; }

  // Reads every entry of `bytes`, which must never change (a window of a
  // source that never does); none is added when the reader fails. Records
  // made before are kept, the compact form of the earlier entries is not.
  void read(runtime::ByteStore bytes);

  // The map from stored path to the last entry of that path.
  class Map {
  public:
    explicit Map(const ZipEntries& list) : list_(list) {}
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
    bool empty() const { return byPath_.empty(); }
    std::size_t size() const { return byPath_.size(); }
    // The index of the entry stored under `path`, or -1.
    long find(std::string_view path) const;
    // Each path with its entry's record, in the order of the paths.
    void forEach(const std::function<void(const std::string&, const ZipObjectPtr&)>& fn) const;

  private:
    friend class ZipEntries;
    void rebuild();
    const ZipEntries& list_;
    std::vector<std::uint32_t> byPath_;  // entry indices, sorted by stored path
  };
  // Kept up to date by read().
  void keepMap(Map* map) { map_ = map; }

private:
  runtime::zip::Entry readerEntry(std::size_t i) const;

  runtime::ByteStore bytes_;
  std::vector<Compact> compact_;
  std::string names_;
  // The records made so far, by entry index: few, unless somebody walks
  // the whole list.
  mutable std::unordered_map<std::size_t, ZipObjectPtr> made_;
  Map* map_ = nullptr;
};

}  // namespace hxZip::zip
