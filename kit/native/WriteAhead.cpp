#include "native/WriteAhead.h"

#include <algorithm>

#include "native/FileSystem.h"
#include "native/Loop.h"
#include "runtime/Thrown.h"

namespace kit::native {

WriteAhead::WriteAhead(std::vector<File> files) {
  slots_.reserve(files.size());
  bytesBefore_.reserve(files.size());
  std::size_t bytes = 0;
  for (auto& f : files) {
    bytesBefore_.push_back(bytes);
    bytes += f.inputBytes;
    slots_.push_back(Slot{std::move(f), State::Waiting, std::nullopt, nullptr});
  }
  written_ = std::make_unique<std::atomic<bool>[]>(slots_.size());
  unsigned n = threadsFor(slots_.size());
  for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { run(); });
}

WriteAhead::~WriteAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  changed_.notify_all();
  for (auto& t : threads_) t.join();
  // Writers never taken drop their temporary files as they go; what the
  // files kept alive belongs to the main thread's world.
  std::vector<std::shared_ptr<void>> keep;
  for (auto& s : slots_) {
    s.writer.reset();
    s.file.source = nullptr;
    if (s.file.keepAlive) keep.push_back(std::move(s.file.keepAlive));
  }
  if (!keep.empty()) Loop::main().post([keep = std::move(keep)] {});
}

unsigned WriteAhead::threadsFor(std::size_t files) {
  if (files == 0) return 0;
  // The main thread has its own share of the work: the events and renames.
  unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::size_t>({cores - 1, 4, files}));
}

long WriteAhead::nextSlot() {
  // Every slot below the cursor has been started: the search starts there,
  // so a long run of files written ahead is not looked through each time.
  firstWaiting_ = std::max(firstWaiting_, turn_);
  while (firstWaiting_ < slots_.size() && slots_[firstWaiting_].state != State::Waiting) ++firstWaiting_;
  std::size_t end = std::min(slots_.size(), turn_ + MAX_FILES_AHEAD);
  for (std::size_t i = firstWaiting_; i < end; ++i) {
    // The first file is always allowed, however large.
    if (i > turn_ && bytesBefore_[i] - bytesBefore_[turn_] > MAX_BYTES_AHEAD) break;
    const Slot& s = slots_[i];
    if (s.state == State::Waiting && s.missingAt != turn_) return static_cast<long>(i);
  }
  return -1;
}

bool WriteAhead::worthWaking() {
  long next = nextSlot();
  // The threads are within a batch of the caller, or the next file is held
  // back by the byte limit rather than the count.
  return next >= 0 && static_cast<std::size_t>(next) - turn_ + WAKE_BATCH <= MAX_FILES_AHEAD;
}

void WriteAhead::run() {
  // The lock is held only to take files and to hand each over once opened:
  // the caller takes it for every file too.
  std::unique_lock lock(mutex_, std::defer_lock);
  std::vector<Claim> claimed;
  std::size_t next = 0;
  for (;;) {
    if (next == claimed.size()) {
      claimed.clear();
      next = 0;
      lock.lock();
      long i = -1;
      wake_.wait(lock, [&] { return stop_ || (i = nextSlot()) >= 0; });
      if (stop_) return;
      // A few small files at a time, in list order: the caller may wait for
      // a file taken on here, never behind a large one.
      std::size_t bytes = 0;
      while (i >= 0 && claimed.size() < CLAIM && (claimed.empty() || bytes <= CLAIM_BYTES)) {
        Slot& slot = slots_[static_cast<std::size_t>(i)];
        slot.state = State::Opening;
        bytes += slot.file.inputBytes;
        claimed.push_back(Claim{static_cast<std::size_t>(i), slot.file.path, turn_});
        i = nextSlot();
      }
      // One thread woken at a time: it passes the word on while there is more.
      if (i >= 0) wake_.notify_one();
      lock.unlock();
    }
    if (stop_) {
      // What was claimed and not opened leaves nothing; nobody takes it now.
      return;
    }
    write(claimed[next++], lock);
  }
}

void WriteAhead::write(const Claim& claim, std::unique_lock<std::mutex>& lock) {
  std::shared_ptr<FileWriter> writer;
  try {
    // Nothing is made ahead that could be seen: no folder.
    writer = FileWriter::open(claim.path, false);
    writer->beginHere(slots_[claim.index].file.expected);
  } catch (const runtime::Thrown&) {
  }
  lock.lock();
  Slot& slot = slots_[claim.index];
  if (!writer) {
    // Tried again when the caller has moved on (a folder may exist by then),
    // or left to the caller.
    slot.state = State::Waiting;
    slot.missingAt = claim.turn;
    firstWaiting_ = std::min(firstWaiting_, claim.index);
    changed_.notify_all();
    lock.unlock();
    return;
  }
  slot.state = State::Open;
  slot.writer = writer;
  changed_.notify_all();
  auto makeSource = std::move(slot.file.source);
  bool counted = slot.file.expected.has_value();
  lock.unlock();
  FileWriter::Source source;
  try {
    source = makeSource();
  } catch (const runtime::Thrown& e) {
    // Reported as the source's own failure, at the start.
    std::string why = e.what();
    source = [why](std::uint8_t*, std::size_t, const std::uint8_t*&) -> std::size_t { throw runtime::Thrown(why); };
  }
  // A list given up (the caller's chain ended) stops its writes at the next
  // piece; their writers leave nothing.
  writer->runSourceJob(
      [this, &source](std::uint8_t* buffer, std::size_t room, const std::uint8_t*& piece) -> std::size_t {
        if (stop_) throw runtime::Thrown("Extraction stopped");
        return source(buffer, room, piece);
      },
      counted);
  writer->endHere();
  written_[claim.index].store(true, std::memory_order_release);
}

std::shared_ptr<FileWriter> WriteAhead::take(std::size_t index) {
  std::unique_lock lock(mutex_);
  if (index >= slots_.size()) return nullptr;
  turn_ = std::max(turn_, index);
  if (worthWaking()) wake_.notify_one();
  Slot& slot = slots_[index];
  changed_.wait(lock, [&] { return slot.state != State::Opening; });
  std::shared_ptr<FileWriter> writer;
  if (slot.state == State::Open) writer = std::move(slot.writer);
  slot.state = State::Taken;
  lock.unlock();
  // Something was removed out of the way of a write since this one was
  // made: its folder may have gone with it, so the caller writes it afresh.
  if (writer && writer->clearingsAtOpen() != FileSystem::clearings()) {
    writer->abandon();
    writer.reset();
  }
  return writer;
}

}  // namespace kit::native
