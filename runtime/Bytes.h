#pragma once
// A byte buffer of the runtime.
//
// Its bytes live on the heap, or in a read-only source outside it (a mapped
// temporary file) of which the buffer is a window. The second kind lets a
// download of gigabytes and the entries of an archive in it share one copy
// of the bytes, which the kernel pages in and out, instead of the heap. Both
// behave the same to callers: reading touches nothing, and the first change
// to a windowed buffer copies its window to the heap, so the source itself
// never changes and other windows of it never see the change.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Dynamic.h"

namespace runtime {

// Bytes kept outside the heap, shared by every window of them.
class ByteSource {
public:
  virtual ~ByteSource() = default;
  virtual const std::uint8_t* data() const = 0;
  virtual std::size_t size() const = 0;
  // The range will not be read again soon: its pages may leave the
  // process's memory (they are read back if it is read after all).
  virtual void release(std::size_t /*offset*/, std::size_t /*length*/) const {}
};

// The storage of a byte buffer, with the parts of std::vector's interface
// that the code uses.
class ByteStore {
public:
  using value_type = std::uint8_t;
  using size_type = std::size_t;
  using iterator = std::uint8_t*;
  using const_iterator = const std::uint8_t*;

  ByteStore() = default;
  ByteStore(std::vector<std::uint8_t> bytes) : heap_(std::move(bytes)) {}  // NOLINT: as a vector would
  ByteStore(std::initializer_list<std::uint8_t> bytes) : heap_(bytes) {}
  ByteStore& operator=(std::vector<std::uint8_t> bytes) {
    heap_ = std::move(bytes);
    source_.reset();
    offset_ = size_ = 0;
    return *this;
  }

  // A window of `length` bytes of `source` from `offset`.
  static ByteStore window(std::shared_ptr<const ByteSource> source, std::size_t offset, std::size_t length) {
    ByteStore s;
    s.source_ = std::move(source);
    s.offset_ = offset;
    s.size_ = length;
    return s;
  }
  // `length` bytes from `offset` (clamped to the end): a window of the same
  // source for a windowed buffer, a copy for a heap one.
  ByteStore slice(std::size_t offset, std::size_t length) const {
    std::size_t n = size();
    offset = std::min(offset, n);
    length = std::min(length, n - offset);
    if (source_) return window(source_, offset_ + offset, length);
    return std::vector<std::uint8_t>(heap_.begin() + static_cast<std::ptrdiff_t>(offset),
                                     heap_.begin() + static_cast<std::ptrdiff_t>(offset + length));
  }
  bool windowed() const { return source_ != nullptr; }
  // The source that a window shows whole; null for a heap buffer or a part.
  const ByteSource* wholeSource() const {
    return source_ && offset_ == 0 && size_ == source_->size() ? source_.get() : nullptr;
  }
  // A hint that a range of a windowed buffer is done with (see ByteSource).
  void release(std::size_t offset, std::size_t length) const {
    if (!source_ || offset >= size_) return;
    source_->release(offset_ + offset, std::min(length, size_ - offset));
  }

  const std::uint8_t* data() const { return source_ ? source_->data() + offset_ : heap_.data(); }
  std::size_t size() const { return source_ ? size_ : heap_.size(); }
  bool empty() const { return size() == 0; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  const std::uint8_t& operator[](std::size_t i) const { return data()[i]; }

  std::uint8_t* data() { return own().data(); }
  iterator begin() { return data(); }
  iterator end() { return data() + size(); }
  std::uint8_t& operator[](std::size_t i) { return own()[i]; }

  void resize(std::size_t n) { own().resize(n); }
  void resize(std::size_t n, std::uint8_t value) { own().resize(n, value); }
  void reserve(std::size_t n) { own().reserve(n); }
  void clear() { *this = std::vector<std::uint8_t>(); }
  void push_back(std::uint8_t v) { own().push_back(v); }
  void assign(std::size_t n, std::uint8_t value) { *this = std::vector<std::uint8_t>(n, value); }
  template <class It>
  void assign(It first, It last) {
    *this = std::vector<std::uint8_t>(first, last);
  }
  template <class It>
  iterator insert(const_iterator at, It first, It last) {
    std::size_t offset = static_cast<std::size_t>(at - static_cast<const ByteStore*>(this)->data());
    auto& v = own();
    auto it = v.insert(v.begin() + static_cast<std::ptrdiff_t>(offset), first, last);
    return v.data() + (it - v.begin());
  }

  // The bytes as a vector: moved out of a heap buffer, copied from a window.
  std::vector<std::uint8_t> toVector() && {
    if (source_) return std::vector<std::uint8_t>(begin(), end());
    return std::move(heap_);
  }

  friend bool operator==(const ByteStore& a, const ByteStore& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
  }
  friend bool operator==(const ByteStore& a, const std::vector<std::uint8_t>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
  }

private:
  // The heap copy, made from the window on the first change.
  std::vector<std::uint8_t>& own() {
    if (source_) {
      std::vector<std::uint8_t> copy(source_->data() + offset_, source_->data() + offset_ + size_);
      source_.reset();
      offset_ = size_ = 0;
      heap_ = std::move(copy);
    }
    return heap_;
  }

  std::vector<std::uint8_t> heap_;
  std::shared_ptr<const ByteSource> source_;
  std::size_t offset_ = 0;
  std::size_t size_ = 0;
};

class Bytes : public Object {
public:
  Bytes() = default;
  explicit Bytes(std::vector<std::uint8_t> b) : b(std::move(b)) {}
  explicit Bytes(ByteStore b) : b(std::move(b)) {}
  static std::shared_ptr<Bytes> alloc(std::size_t n) { return std::make_shared<Bytes>(std::vector<std::uint8_t>(n)); }
  static std::shared_ptr<Bytes> ofString(const std::string& s) {
    return std::make_shared<Bytes>(std::vector<std::uint8_t>(s.begin(), s.end()));
  }
  std::size_t length() const { return b.size(); }
  std::string toString() const { return std::string(b.begin(), b.end()); }

  ByteStore b;
};
using BytesPtr = std::shared_ptr<Bytes>;

}  // namespace runtime
