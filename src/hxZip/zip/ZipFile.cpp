#include "hxZip/zip/ZipFile.h"

#include <chrono>
#include <utility>

#include "hxZip/events/ZipProgressEvent.h"
#include "openfl/events/ErrorEvent.h"
#include "openfl/events/Event.h"
#include "openfl/events/OutputProgressEvent.h"
#include "openfl/filesystem/File.h"
#include "openfl/filesystem/FileMode.h"
#include "native/CommitQueue.h"
#include "native/FileSystem.h"
#include "native/Folder.h"
#include "native/Loop.h"
#include "native/WriteAhead.h"
#include "openfl/filesystem/FileStream.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"
#include "runtime/Trace.h"
#include "runtime/zip/EntryReader.h"
#include "runtime/zip/Inflate.h"
#include "runtime/zip/InflatedLater.h"
#include "runtime/zip/Reader.h"

namespace hxZip::zip {

using hxZip::events::ZipProgressEvent;
using openfl::events::Event;
using openfl::events::EventPtr;
using openfl::events::IOErrorEvent;
using openfl::events::Listener;
using openfl::events::OutputProgressEvent;
using openfl::filesystem::File;
using openfl::filesystem::FileMode;
using openfl::filesystem::FileStream;
using openfl::utils::ByteArray;
using openfl::utils::ByteArrayPtr;

// One asynchronous extraction: what it did with each entry, and the file
// entries it writes ahead of their turn. Those go to the writers a batch at
// a time, so that the list stays short whatever the count of files.
struct ZipFile::Chain {
  struct Batch {
    std::unique_ptr<kit::native::WriteAhead> ahead;
    int from = 0, end = 0;    // its entries
    std::vector<int> slotOf;  // each one's slot, or -1
    bool holds(int index) const { return index >= from && index < end; }
  };
  std::string path;
  int from = 0;
  std::vector<ExtractedFiles::Outcome> outcome;
  Batch batch;
  // Files written ahead, whole, on their way into place in archive order.
  // Declared after the batch, so that it goes first: its files are done
  // with before their writers' list.
  kit::native::CommitQueue commits;
  // Files for the commits, handed over a few at a time.
  std::vector<kit::native::CommitQueue::Item> handing;
  void hand() { commits.push(handing); }
  void done(int index, ExtractedFiles::Outcome what) {
    if (index >= from && index - from < static_cast<int>(outcome.size())) outcome[index - from] = what;
  }
  // Entry `index`'s file if it was written ahead, its turn having come,
  // and whether its write has ended; moves the batch on.
  std::shared_ptr<kit::native::FileWriter> take(const ZipEntries& entries, int index, bool& written);
  // The next files to write ahead, a batch from entry `from`.
  Batch batchFrom(const ZipEntries& entries, int from) const;
};

namespace {
// File entries in one batch of the files written ahead: many times as many
// as are ever worked on ahead, since the writers start afresh with each
// batch (a few hundred bytes a file: 3 MB).
constexpr int BATCH_FILES = 32 * static_cast<int>(kit::native::WriteAhead::MAX_FILES_AHEAD);

// The archive's own bytes, out of the caller's hands: nobody can change
// them any more, so the entries can be windows of them instead of copies.
class ArchiveBytes : public runtime::ByteSource {
public:
  explicit ArchiveBytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  const std::uint8_t* data() const override { return bytes_.data(); }
  std::size_t size() const override { return bytes_.size(); }

private:
  std::vector<std::uint8_t> bytes_;
};
}  // namespace

struct ZipFile::AsyncStep {
  int index;
  std::shared_ptr<Chain> chain;
  Listener progress;  // the listener itself, so that it can remove itself
  Listener error;
  bool failed = false;
  // Both listeners hold this step; letting go of them ends the cycle.
  void release() {
    progress = nullptr;
    error = nullptr;
    chain.reset();
  }
};

ZipObjectPtr ZipFile::getZipObject(const std::string& path) const {
  long i = __contentsMap.find(path);
  return i < 0 ? nullptr : __contents[static_cast<std::size_t>(i)];
}

void ZipFile::saveAs(const std::string& path) { __writeZipFile(path); }

void ZipFile::__writeZipFile(const std::string& path) {
  // Writing nothing would leave a file that is no archive at all.
  if (!__data) throw runtime::Thrown(NO_DATA);
  auto file = std::make_shared<File>(path);
  auto stream = std::make_shared<FileStream>();
  stream->open(file, FileMode::WRITE);
  stream->writeBytes(*__data);
  stream->close();
}

ByteArrayPtr ZipFile::get_data() const {
  auto copy = std::make_shared<ByteArray>();
  if (__data) copy->b = __data->b;
  return copy;
}

void ZipFile::__unpack(const ByteArrayPtr& data) {
  __data = data;
  if (!data) {
    __contents.read(runtime::ByteStore());
    return;
  }
  // The bytes become a source that never changes, shared by the caller's
  // byte array and the entries; the caller's first change gives it a copy
  // of its own (a large download is such a source already).
  if (!data->b.windowed()) {
    auto bytes = std::make_shared<ArchiveBytes>(std::move(data->b).toVector());
    data->b = runtime::ByteStore::window(bytes, 0, bytes->size());
  }
  // Every entry is read before any is added: a bad archive adds none.
  __contents.read(data->b);
}

namespace {

// What the extraction reads of one entry: from its record when it is made
// (its fields are then the record's to say), else from its compact form.
struct EntryInput {
  ByteArrayPtr keep;                        // a record's bytes
  std::optional<runtime::ByteStore> window;  // or a window of bytes that never change
  bool deflated = false;
  std::optional<std::uint64_t> size;  // what the bytes must come to
  std::optional<std::uint32_t> crc;
  std::optional<std::size_t> expected;  // the count the write is announced with
  std::size_t inputBytes = 0;           // the bytes the write reads from the archive

  static EntryInput of(const ZipObject& entry) {
    EntryInput in;
    if (entry.declared) {
      in.size = entry.declared->size;
      in.crc = entry.declared->crc32;
    }
    in.keep = entry.data;
    in.deflated = entry.compressed;
    in.expected = entry.declared ? std::optional<std::size_t>(static_cast<std::size_t>(entry.declared->size))
                  : !entry.compressed ? std::optional<std::size_t>(entry.data ? entry.data->b.size() : 0)
                                      : std::nullopt;
    in.inputBytes = entry.data ? entry.data->b.size() : 0;
    // An entry whose inflated bytes nobody has read yet is inflated from its
    // stored bytes as it is written, never whole.
    const auto* later =
        entry.data && !entry.compressed
            ? dynamic_cast<const runtime::zip::InflatedLater*>(entry.data->b.wholeSource())
            : nullptr;
    if (later) {
      in.window = later->deflated();
      in.deflated = true;
      // The size its descriptor gives is what the bytes must come to: one
      // that disagrees with the stream marks the entry damaged.
      if (!in.size) in.size = later->size();
      in.inputBytes = later->deflated().size();
    } else if (entry.data && entry.data->b.windowed()) {
      in.window = entry.data->b;
    }
    return in;
  }

  static EntryInput of(const runtime::ByteStore& archive, const ZipEntries::Compact& c) {
    EntryInput in;
    in.window = archive.slice(static_cast<std::size_t>(c.dataAt), static_cast<std::size_t>(c.dataLength));
    bool declared = c.declared && c.hasCrc;
    if (declared) {
      in.size = c.declaredSize;
      in.crc = c.crc;
    }
    in.deflated = c.compressed || c.inflatedLater;
    if (c.inflatedLater && !in.size) in.size = c.inflatedSize;
    std::size_t bytes = static_cast<std::size_t>(c.inflatedLater ? c.inflatedSize : c.dataLength);
    in.expected = declared ? std::optional<std::size_t>(static_cast<std::size_t>(c.declaredSize))
                  : !c.compressed ? std::optional<std::size_t>(bytes)
                                  : std::nullopt;
    in.inputBytes = static_cast<std::size_t>(c.dataLength);
    return in;
  }
};

// One entry's bytes on their way into its file, and what keeps them alive.
struct EntryBytes {
  EntryInput in;
  std::optional<runtime::zip::EntryReader> reader;

  explicit EntryBytes(EntryInput input) : in(std::move(input)) {
    reader.emplace(in.window ? *in.window : in.keep->b, in.deflated, in.size, in.crc);
  }
  kit::native::FileWriter::Source source(const std::shared_ptr<EntryBytes>& self) {
    return [self](std::uint8_t* buffer, std::size_t room, const std::uint8_t*& piece) {
      return self->reader->read(buffer, room, piece);
    };
  }
};

// Whatever stands at a damaged entry's path goes, a link itself included;
// false when something is left there.
bool removeOlderFile(const File& file) { return file.__deleteFile() || !file.get_exists(); }

}  // namespace

bool ZipFile::__isOutsideTarget(std::string_view p) {
  if (!p.empty() && (p.front() == '/' || p.front() == '\\')) return true;
  if (p.find(':') != std::string::npos) return true;
  int depth = 0;
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find_first_of("/\\", start);
    if (end == std::string::npos) end = p.size();
    std::string_view seg(p.data() + start, end - start);
    if (seg == "..") {
      if (--depth < 0) return true;
    } else if (!seg.empty() && seg != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return false;
}

void ZipFile::unzipTo(const std::string& path, bool async) {
  if (async) {
    __unzipAsync(path);
    return;
  }
  for (auto it = get_iterator(); it.hasNext();) __writeObject(path, it.next());
}

void ZipFile::__unzipAsync(const std::string& path) { __writeObjectAsync(0, path); }

void ZipFile::__writeObject(const std::string& path, const ZipObjectPtr& entry) {
  if (!entry || __isOutsideTarget(entry->path)) return;
  auto file = std::make_shared<File>(path + entry->path);
  if (entry->isDirectory) {
    file->createDirectory();
    return;
  }
  // A stream dropped before close() leaves no file, so an entry that fails
  // to inflate, or that its size or CRC-32 shows damaged, leaves the old
  // file (or none) rather than a wrong one.
  auto stream = std::make_shared<FileStream>();
  stream->open(file, FileMode::WRITE);
  if (entry->data) {
    auto bytes = std::make_shared<EntryBytes>(EntryInput::of(*entry));
    stream->__writeFrom(bytes->source(bytes), bytes->in.expected, bytes);
  }
  stream->close();
}

void ZipFile::__writeObjectAsync(int index, const std::string& path) {
  auto chain = std::make_shared<Chain>();
  chain->path = path;
  chain->from = std::max(index, 0);
  chain->outcome.resize(__contents.size() - std::min<std::size_t>(chain->from, __contents.size()));
  writeObjectAsync(index, path, chain);
}

ZipFile::Chain::Batch ZipFile::Chain::batchFrom(const ZipEntries& entries, int from) const {
  Batch batch;
  batch.from = from;
  std::vector<kit::native::WriteAhead::File> files;
  // Holds the archive's bytes for the files of the batch: let go on the
  // main thread.
  auto archive = std::make_shared<runtime::ByteStore>(entries.bytes());
  int i = std::max(from, 0);
  for (; i < static_cast<int>(entries.size()) && static_cast<int>(files.size()) < BATCH_FILES; ++i) {
    const ZipObjectPtr& entry = entries.made(static_cast<std::size_t>(i));
    std::string_view entryPath = entries.path(static_cast<std::size_t>(i));
    batch.slotOf.push_back(-1);
    if (entries.isDirectory(static_cast<std::size_t>(i)) || (entry && !entry->data) ||
        ZipFile::__isOutsideTarget(entryPath))
      continue;
    batch.slotOf.back() = static_cast<int>(files.size());
    kit::native::WriteAhead::File f;
    f.path = File(path + std::string(entryPath)).get_nativePath();
    EntryInput in =
        entry ? EntryInput::of(*entry) : EntryInput::of(*archive, entries.compact(static_cast<std::size_t>(i)));
    f.expected = in.expected;
    f.inputBytes = in.inputBytes;
    f.source = [in = std::move(in)] {
      auto bytes = std::make_shared<EntryBytes>(in);
      return bytes->source(bytes);
    };
    if (entry)
      f.keepAlive = entry;
    else
      f.keepAlive = archive;
    files.push_back(std::move(f));
  }
  batch.end = i;
  if (!files.empty()) batch.ahead = std::make_unique<kit::native::WriteAhead>(std::move(files));
  return batch;
}

std::shared_ptr<kit::native::FileWriter> ZipFile::Chain::take(const ZipEntries& entries, int index, bool& written) {
  written = false;
  if (!batch.holds(index)) {
    batch = Batch();  // its writers stop before the next batch's start
    batch = batchFrom(entries, index);
  }
  if (!batch.ahead) return nullptr;
  int slot = batch.slotOf[static_cast<std::size_t>(index - batch.from)];
  if (slot < 0) return nullptr;
  auto writer = batch.ahead->take(static_cast<std::size_t>(slot));
  written = writer && batch.ahead->written(static_cast<std::size_t>(slot));
  return writer;
}

bool ZipFile::settleCommits(Chain& chain) {
  chain.hand();
  auto failure = chain.commits.drain();
  if (!failure) return true;
  dispatchExtractFailure(static_cast<int>(failure->tag), failure->message);
  return false;
}

void ZipFile::dispatchExtractFailure(int index, const std::string& why) {
  std::string entryPath = index >= 0 && index < static_cast<int>(__contents.size())
                              ? std::string(__contents.path(static_cast<std::size_t>(index)))
                              : std::string();
  dispatchEvent(std::make_shared<IOErrorEvent>(IOErrorEvent::IO_ERROR, false, false,
                                               EXTRACT_FAILED + entryPath + ": " + why));
}

namespace {
// A file written ahead whose bytes are all in, whole: it only has to take
// its name, which may wait for the commits' threads. One with a folder at its
// name goes the ordinary way, which clears it at its turn.
bool readyToCommit(kit::native::FileWriter& writer) {
  if (writer.failed() || !writer.sourceError().empty()) return false;
  // No folder made since its target was looked at: none of ours is there.
  if (writer.folderMakingsAtOpen() == kit::native::FileSystem::folderMakings()) return true;
  try {
    return writer.checkTarget(false) != kit::native::Folder::Kind::folder;
  } catch (const runtime::Thrown&) {
    return false;
  }
}

// How long a chain of files written ahead runs before the loop has a turn.
constexpr auto CHAIN_TURN = std::chrono::milliseconds(2);
// Files written ahead handed to the commits at a time: one wake-up of their
// threads for a few files, not one a file.
constexpr int HAND_FILES = 32;
}  // namespace

void ZipFile::dispatchProgress(int index, double bytesTotal, double bytesPending) {
  // Nobody listens while the launcher installs: the record is made only
  // for somebody who does.
  if (!hasEventListener(ZipProgressEvent::PROGRESS_OUT)) return;
  ZipObjectPtr entry =
      index >= 0 && index < static_cast<int>(__contents.size()) ? __contents[static_cast<std::size_t>(index)] : nullptr;
  dispatchEvent(std::make_shared<ZipProgressEvent>(ZipProgressEvent::PROGRESS_OUT, entry, bytesTotal, bytesPending));
}

void ZipFile::writeObjectAsync(int index, const std::string& path, const std::shared_ptr<Chain>& chain) {
  // Nobody hears of each file while the launcher installs: a file written
  // ahead, whole, is then handed to the commits without a stream or events.
  const bool quiet = !hasEventListener(ZipProgressEvent::PROGRESS_OUT);
  const auto turnEnds = std::chrono::steady_clock::now() + CHAIN_TURN;
  int handed = 0;
  for (;; ++index) {
    if (index >= static_cast<int>(__contents.size())) {
      // Every file is in place before anyone hears of the end.
      if (!settleCommits(*chain)) return;
      // The files written ahead are all taken; their list goes before the
      // listeners run.
      chain->batch = Chain::Batch();
      outcome_ = std::make_shared<const std::vector<ExtractedFiles::Outcome>>(std::move(chain->outcome));
      outcomeFrom_ = chain->from;
      dispatchEvent(std::make_shared<Event>(Event::COMPLETE, false, false));
      outcome_.reset();
      return;
    }
    const auto at = static_cast<std::size_t>(index);
    std::string_view entryPath = __contents.path(at);
    if (__isOutsideTarget(entryPath)) {
      chain->done(index, ExtractedFiles::Outcome::Skipped);
      continue;
    }
    bool written = false;
    std::shared_ptr<kit::native::FileWriter> ahead;
    if (!__contents.isDirectory(at)) ahead = chain->take(__contents, index, written);
    if (quiet && written && readyToCommit(*ahead)) {
      chain->handing.emplace_back(at, std::move(ahead));
      chain->done(index, ExtractedFiles::Outcome::Written);
      if (++handed % HAND_FILES == 0) {
        chain->hand();
        if (std::chrono::steady_clock::now() > turnEnds) {
          kit::native::Loop::main().post([zip = self(), next = index + 1, path, chain] { zip->writeObjectAsync(next, path, chain); });
          return;
        }
      }
      continue;
    }
    // What follows touches the folders here: the files before it are put
    // in place first, as they would have been at their turns.
    if (!settleCommits(*chain)) return;
    auto file = std::make_shared<File>(path + std::string(entryPath));
    if (__contents.isDirectory(at)) {
      file->createDirectory();
      chain->done(index, ExtractedFiles::Outcome::Folder);
      dispatchProgress(index, 0, 0);
      continue;
    }

    auto stream = std::make_shared<FileStream>();
    std::shared_ptr<AsyncStep> step;
    Listener progress = makeWriteListener(index, path, nullptr, step);
    step->chain = chain;
    stream->addEventListener(OutputProgressEvent::OUTPUT_PROGRESS, progress);
    stream->addEventListener(IOErrorEvent::IO_ERROR, step->error);
    try {
      if (ahead) {
        // Made and written ahead; its reports come as this stream's events.
        stream->__openAsyncWith(std::move(ahead));
        return;
      }
      stream->openAsync(file, FileMode::WRITE);
    } catch (...) {
      step->release();
      throw;
    }
    // Inflated and checked piece by piece on the file worker as it writes;
    // a damaged entry is found there and leaves no file (see the listener).
    const ZipObjectPtr& entry = __contents.made(at);
    if (entry && !entry->data) {
      stream->__writeOwned({});
      return;
    }
    auto bytes = std::make_shared<EntryBytes>(entry ? EntryInput::of(*entry)
                                                    : EntryInput::of(__contents.bytes(), __contents.compact(at)));
    stream->__writeFrom(bytes->source(bytes), bytes->in.expected, bytes);
    return;
  }
}

Listener ZipFile::makeWriteListener(int index, const std::string& path, const Listener& listener,
                                    std::shared_ptr<AsyncStep>& step) {
  auto zip = self();
  step = std::make_shared<AsyncStep>();
  step->index = index;
  step->progress = listener;
  Listener fn([zip, path, step](const EventPtr& ev) {
    auto e = std::dynamic_pointer_cast<OutputProgressEvent>(ev);
    if (!e) return;
    int i = step->index;
    zip->dispatchProgress(i, e->bytesTotal, e->bytesPending);
    if (e->bytesPending != 0) return;
    auto stream = std::dynamic_pointer_cast<FileStream>(e->currentTarget);
    if (!stream) return;
    stream->removeEventListener(OutputProgressEvent::OUTPUT_PROGRESS, step->progress);
    bool known = i >= 0 && i < static_cast<int>(zip->__contents.size());
    std::string entryPath = known ? std::string(zip->__contents.path(static_cast<std::size_t>(i))) : std::string();
    // A damaged entry is traced and gets no file; the others go on.
    std::string damage = stream->__sourceError();
    if (!damage.empty() && known) runtime::trace(runtime::Dynamic(damage), {runtime::Dynamic(entryPath)});
    auto chain = step->chain;
    // A failed rename reaches the error listener while close() runs.
    stream->close();
    stream->removeEventListener(IOErrorEvent::IO_ERROR, step->error);
    step->release();
    if (step->failed) return;
    // Nor does it keep an older file of that name (a reinstall over an
    // older game): a file that is there passes an existence test, so it
    // would never be fetched again.
    if (!damage.empty() && known && !removeOlderFile(File(path + entryPath))) {
      zip->dispatchExtractFailure(i, OLDER_FILE_KEPT);
      return;
    }
    if (chain) chain->done(i, damage.empty() ? ExtractedFiles::Outcome::Written : ExtractedFiles::Outcome::Damaged);
    zip->writeObjectAsync(++step->index, path, chain ? chain : std::make_shared<Chain>());
  });
  step->error = Listener([zip, step](const EventPtr& ev) {
    auto e = std::dynamic_pointer_cast<IOErrorEvent>(ev);
    if (auto stream = std::dynamic_pointer_cast<FileStream>(ev->currentTarget)) {
      stream->removeEventListener(OutputProgressEvent::OUTPUT_PROGRESS, step->progress);
      stream->removeEventListener(IOErrorEvent::IO_ERROR, step->error);
    }
    step->failed = true;
    step->release();
    zip->dispatchExtractFailure(step->index, e ? e->text : "");
  });
  if (!listener) step->progress = fn;
  return fn;
}

std::shared_ptr<const ExtractedFiles> ZipFile::__extractedFiles() const {
  if (!outcome_) return nullptr;
  return std::make_shared<const ExtractedFiles>(__contents, static_cast<std::size_t>(outcomeFrom_), *outcome_);
}

Listener ZipFile::__onAsyncWriteProgress(int index, const std::string& path, const Listener& listener) {
  std::shared_ptr<AsyncStep> step;
  return makeWriteListener(index, path, listener, step);
}

ByteArrayPtr ZipFile::decompress(const ByteArrayPtr& data) {
  runtime::zip::BytesInput input;
  if (data) input = {std::as_const(data->b).data(), data->b.size(), 0};
  auto bytes = __rawUncompress(input);
  auto out = std::make_shared<ByteArray>();
  out->b = std::move(bytes->b);
  return out;
}

runtime::BytesPtr ZipFile::__rawUncompress(runtime::zip::BytesInput& input) {
  std::size_t start = input.position;
  std::size_t at = std::min(start, input.length);
  // Room for a typical ratio up front spares most regrowth copies; pages
  // that stay unused are never touched.
  std::size_t hint = std::min<std::size_t>((input.length - at) * 4, std::size_t{256} << 20);
  auto out = std::make_shared<runtime::Bytes>(runtime::zip::Inflate::all(input.data + at, input.length - at, hint));
  input.position = start;
  return out;
}

void ZipFile::__register() {
  using runtime::arg;
  using runtime::Array;
  using runtime::Dynamic;
  runtime::ClassBuilder<ZipFile> b("hxZip.zip.ZipFile", runtime::requireClass("openfl.events.EventDispatcher"));
  auto text = [](const Array& a, std::size_t i) { return runtime::Std::string(arg(a, i)); };
  b.var("__data", &ZipFile::__data);
  b.var(
      "__contents",
      [](ZipFile& z) {
        auto list = runtime::makeArray();
        for (const auto& e : z.__contents) list->push_back(Dynamic(e));
        return Dynamic(list);
      },
      nullptr);
  b.var(
      "__contentsMap",
      [](ZipFile& z) {
        auto map = runtime::makeObject();
        z.__contentsMap.forEach([&](const std::string& k, const ZipObjectPtr& v) { map->set(k, Dynamic(v)); });
        return Dynamic(map);
      },
      nullptr);
  b.property("data", [](ZipFile& z) { return Dynamic(z.get_data()); });
  auto iterator = [](ZipFile& z) {
    auto it = std::make_shared<Iterator>(z.__contents);
    auto keep = z.shared_from_this();  // the iterator reads the archive's list
    return Dynamic(runtime::makeObject(
        {{"hasNext", Dynamic(runtime::makeFunction(0, [it, keep](const Array&) { return Dynamic(it->hasNext()); }))},
         {"next", Dynamic(runtime::makeFunction(0, [it, keep](const Array&) { return Dynamic(it->next()); }))}}));
  };
  b.property("iterator", iterator);
  b.property("length", [](ZipFile& z) { return Dynamic(z.get_length()); });
  b.method("getZipObject", 1, [text](ZipFile& z, const Array& a) { return Dynamic(z.getZipObject(text(a, 0))); });
  b.method("saveAs", 1, [text](ZipFile& z, const Array& a) {
    z.saveAs(text(a, 0));
    return Dynamic();
  });
  b.method("unzipTo", 2, [text](ZipFile& z, const Array& a) {
    z.unzipTo(text(a, 0), arg(a, 1).asBool());
    return Dynamic();
  });
  b.method("__unzipAsync", 1, [text](ZipFile& z, const Array& a) {
    z.__unzipAsync(text(a, 0));
    return Dynamic();
  });
  b.method("__writeObjectAsync", 2, [text](ZipFile& z, const Array& a) {
    z.__writeObjectAsync(arg(a, 0).asInt(), text(a, 1));
    return Dynamic();
  });
  b.method("__onAsyncWriteProgress", 3, [text](ZipFile& z, const Array& a) {
    auto fn = z.__onAsyncWriteProgress(arg(a, 0).asInt(), text(a, 1), nullptr);
    return Dynamic(runtime::makeFunction(1, [fn](const Array& args) {
      if (auto e = arg(args, 0).as<Event>()) fn(e);
      return Dynamic();
    }));
  });
  b.method("__writeZipFile", 1, [text](ZipFile& z, const Array& a) {
    z.__writeZipFile(text(a, 0));
    return Dynamic();
  });
  b.method("__writeObject", 2, [text](ZipFile& z, const Array& a) {
    z.__writeObject(text(a, 0), arg(a, 1).as<ZipObject>());
    return Dynamic();
  });
  b.method("get_iterator", 0, [iterator](ZipFile& z, const Array&) { return iterator(z); });
  b.method("get_length", 0, [](ZipFile& z, const Array&) { return Dynamic(z.get_length()); });
  b.method("__unpack", 1, [](ZipFile& z, const Array& a) {
    z.__unpack(arg(a, 0).as<ByteArray>());
    return Dynamic();
  });
  b.method("get_data", 0, [](ZipFile& z, const Array&) { return Dynamic(z.get_data()); });
  b.staticMethod("decompress", 1, [](const Array& a) { return Dynamic(decompress(arg(a, 0).as<ByteArray>())); });
  b.staticMethod("__rawUncompress", 1, [](const Array& a) {
    auto bytes = arg(a, 0).as<runtime::Bytes>();
    runtime::zip::BytesInput input;
    if (bytes) input = {std::as_const(bytes->b).data(), bytes->b.size(), 0};
    if (auto ba = arg(a, 0).as<ByteArray>()) input.position = ba->position;
    return Dynamic(__rawUncompress(input));
  });
  b.constructor([](const Array&) { return Dynamic(std::make_shared<ZipFile>()); });
}

}  // namespace hxZip::zip
