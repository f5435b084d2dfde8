#include "runtime/zip/EntryReader.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <utility>

#ifdef SNS_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include "runtime/Thrown.h"

namespace runtime::zip {

namespace {
// The stored bytes already read are let go in steps of this size.
constexpr std::size_t RELEASE_STEP = std::size_t{8} << 20;

#ifdef SNS_HAVE_LIBDEFLATE
// Entries up to this size are inflated whole.
constexpr std::uint64_t WHOLE_MAX = std::uint64_t{4} << 20;

// Buffers for whole entries, kept for the next entry: a fresh buffer would
// cost its page faults every time.
class WholeBuffers {
public:
  static std::vector<std::uint8_t>* take() {
    std::lock_guard lock(mutex());
    auto& free = list();
    if (free.empty()) return new std::vector<std::uint8_t>;
    auto* b = free.back();
    free.pop_back();
    return b;
  }
  static void give(std::vector<std::uint8_t>* b) {
    std::lock_guard lock(mutex());
    if (list().size() < 8)
      list().push_back(b);
    else
      delete b;
  }

private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::vector<std::uint8_t>*>& list() {
    static auto* l = new std::vector<std::vector<std::uint8_t>*>;
    return *l;
  }
};
#endif

std::uint32_t crcOf(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
#ifdef SNS_HAVE_LIBDEFLATE
  return libdeflate_crc32(crc, p, n);
#else
  while (n > 0) {
    uInt part = static_cast<uInt>(std::min<std::size_t>(n, UINT_MAX));
    crc = static_cast<std::uint32_t>(::crc32(crc, p, part));
    p += part;
    n -= part;
  }
  return crc;
#endif
}
}  // namespace

EntryReader::EntryReader(const ByteStore& data, bool deflated, std::optional<std::uint64_t> size,
                         std::optional<std::uint32_t> crc)
    : data_(data), deflated_(deflated), size_(size), crc_(crc) {}

EntryReader::~EntryReader() {
#ifdef SNS_HAVE_LIBDEFLATE
  if (whole_) WholeBuffers::give(whole_);
#endif
}

bool EntryReader::inflateWhole() {
  triedWhole_ = true;
#ifdef SNS_HAVE_LIBDEFLATE
  if (!size_ || *size_ > WHOLE_MAX) return false;
  // One per thread, freed when the thread ends: extraction threads come and go.
  thread_local std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> owned{
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor};
  libdeflate_decompressor* decompressor = owned.get();
  if (!decompressor) return false;
  auto* out = WholeBuffers::take();
  std::size_t size = static_cast<std::size_t>(*size_);
  std::size_t in = 0, produced = 0;
  // One byte more than declared shows a stream that goes on past its size.
  if (out->size() < size + 1) out->resize(size + 1);
  auto rc = libdeflate_deflate_decompress_ex(decompressor, data_.data(), data_.size(), out->data(), size + 1, &in,
                                             &produced);
  // Anything but the declared size, whole, is left to the inflater in
  // pieces, which fails the same way as for a large entry.
  if (rc != LIBDEFLATE_SUCCESS || produced != size) {
    WholeBuffers::give(out);
    return false;
  }
  whole_ = out;
  return true;
#else
  return false;
#endif
}

void EntryReader::releaseRead(std::size_t upTo) {
  if (upTo - released_ < RELEASE_STEP && upTo < data_.size()) return;
  data_.release(released_, upTo - released_);
  released_ = upTo;
}

std::size_t EntryReader::finish() {
  done_ = true;
#ifdef SNS_HAVE_LIBDEFLATE
  if (whole_) WholeBuffers::give(std::exchange(whole_, nullptr));
#endif
  data_.release(released_, data_.size() - released_);
  if (size_ && produced_ != *size_) throw Thrown(SIZE_MISMATCH);
  if (crc_ && running_ != *crc_) throw Thrown(CRC_MISMATCH);
  return 0;
}

std::size_t EntryReader::read(std::uint8_t* buffer, std::size_t room, const std::uint8_t*& piece) {
  if (done_) return 0;
  std::size_t n;
  if (!deflated_) {
    // Stored: the piece is the entry's own bytes, where they are.
    n = std::min(room, data_.size() - storedAt_);
    piece = data_.data() + storedAt_;
    storedAt_ += n;
    if (size_ && produced_ + n > *size_) throw Thrown(SIZE_MISMATCH);
    releaseRead(storedAt_);
  } else if ((!triedWhole_ && inflateWhole()) || whole_) {
    n = std::min<std::size_t>(room, static_cast<std::size_t>(*size_) - wholeAt_);
    piece = whole_->data() + wholeAt_;
    wholeAt_ += n;
  } else {
    // Never more than the declared size, and one byte past it to learn
    // whether the stream would go on.
    std::size_t want = room;
    if (size_) want = static_cast<std::size_t>(std::clamp<std::uint64_t>(*size_ - produced_, 1, room));
    if (!inflater_) inflater_ = std::make_unique<Inflate>(data_.data(), data_.size());
    n = inflater_->readBytes(buffer, want);
    piece = buffer;
    if (size_ && produced_ + n > *size_) throw Thrown(SIZE_MISMATCH);
    releaseRead(inflater_->consumed());
  }
  if (n == 0) return finish();
  produced_ += n;
  running_ = crcOf(running_, piece, n);
  return n;
}

}  // namespace runtime::zip
