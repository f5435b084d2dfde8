#include "hxZip/zip/ZipFile.h"

#include <utility>

#include "hxZip/events/ZipProgressEvent.h"
#include "openfl/events/ErrorEvent.h"
#include "openfl/events/Event.h"
#include "openfl/events/OutputProgressEvent.h"
#include "openfl/filesystem/File.h"
#include "openfl/filesystem/FileMode.h"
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

// One asynchronous extraction: the file entries it writes ahead of their
// turn, by entry index.
struct ZipFile::Chain {
  std::unique_ptr<kit::native::WriteAhead> ahead;
  std::map<int, std::size_t> slotOf;
};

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
  auto it = __contentsMap.find(path);
  return it == __contentsMap.end() ? nullptr : it->second;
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
  static const runtime::ByteStore none;
  // Every entry is read before any is added: a bad archive adds none. The
  // entries of a windowed archive (a large download) are windows of it.
  std::vector<ZipObjectPtr> entries;
  runtime::zip::Reader(data ? data->b : none).withoutExtraFields().read([&](runtime::zip::Entry& e, std::size_t) {
    entries.push_back(std::make_shared<ZipObject>(std::move(e)));
  });
  for (auto& entry : entries) {
    __contents.push_back(entry);
    __contentsMap[entry->path] = entry;
  }
}

namespace {

// One entry's bytes on their way into its file, and what keeps them alive.
struct EntryBytes {
  ByteArrayPtr keep;
  std::optional<runtime::ByteStore> window;  // a window is held by value: cheap, and safe from later changes
  std::optional<runtime::zip::EntryReader> reader;

  explicit EntryBytes(const ZipObject& entry) : keep(entry.data) {
    std::optional<std::uint64_t> size;
    std::optional<std::uint32_t> crc;
    if (entry.declared) {
      size = entry.declared->size;
      crc = entry.declared->crc32;
    }
    // An entry whose inflated bytes nobody has read yet is inflated from its
    // stored bytes as it is written, never whole.
    if (auto later = inflatedLater(entry)) {
      window = later->deflated();
      reader.emplace(*window, true, later->size(), crc);
      return;
    }
    if (keep->b.windowed()) window = keep->b;
    reader.emplace(window ? *window : keep->b, entry.compressed, size, crc);
  }
  static const runtime::zip::InflatedLater* inflatedLater(const ZipObject& entry) {
    if (!entry.data || entry.compressed) return nullptr;
    return dynamic_cast<const runtime::zip::InflatedLater*>(entry.data->b.wholeSource());
  }
  // The bytes the write reads from the archive.
  static std::size_t inputBytes(const ZipObject& entry) {
    if (auto later = inflatedLater(entry)) return later->deflated().size();
    return entry.data ? entry.data->b.size() : 0;
  }
  // The count the write is announced with: unknown for an entry that
  // declares nothing and is still to be inflated.
  static std::optional<std::size_t> expected(const ZipObject& entry) {
    if (entry.declared) return static_cast<std::size_t>(entry.declared->size);
    if (!entry.compressed) return entry.data ? entry.data->b.size() : 0;
    return std::nullopt;
  }
  kit::native::FileWriter::Source source(const std::shared_ptr<EntryBytes>& self) {
    return [self](std::uint8_t* buffer, std::size_t room, const std::uint8_t*& piece) {
      return self->reader->read(buffer, room, piece);
    };
  }
};

}  // namespace

namespace {
// Whatever stands at a damaged entry's path goes, a link itself included;
// false when something is left there.
bool removeOlderFile(const File& file) { return file.__deleteFile() || !file.get_exists(); }
}  // namespace

bool ZipFile::__isOutsideTarget(const std::string& p) {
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
    auto bytes = std::make_shared<EntryBytes>(*entry);
    stream->__writeFrom(bytes->source(bytes), EntryBytes::expected(*entry), bytes);
  }
  stream->close();
}

void ZipFile::__writeObjectAsync(int index, const std::string& path) {
  writeObjectAsync(index, path, makeChain(index, path));
}

std::shared_ptr<ZipFile::Chain> ZipFile::makeChain(int from, const std::string& path) {
  auto chain = std::make_shared<Chain>();
  std::vector<kit::native::WriteAhead::File> files;
  for (int i = std::max(from, 0); i < static_cast<int>(__contents.size()); ++i) {
    auto entry = __contents[i];
    if (entry->isDirectory || !entry->data || __isOutsideTarget(entry->path)) continue;
    chain->slotOf[i] = files.size();
    kit::native::WriteAhead::File f;
    f.path = File(path + entry->path).get_nativePath();
    f.source = [entry] {
      auto bytes = std::make_shared<EntryBytes>(*entry);
      return bytes->source(bytes);
    };
    f.expected = EntryBytes::expected(*entry);
    f.inputBytes = EntryBytes::inputBytes(*entry);
    f.keepAlive = entry;
    files.push_back(std::move(f));
  }
  if (!files.empty()) chain->ahead = std::make_unique<kit::native::WriteAhead>(std::move(files));
  return chain;
}

void ZipFile::writeObjectAsync(int index, const std::string& path, const std::shared_ptr<Chain>& chain) {
  for (;; ++index) {
    if (index >= static_cast<int>(__contents.size())) {
      dispatchEvent(std::make_shared<Event>(Event::COMPLETE, false, false));
      return;
    }
    auto entry = __contents[index];
    if (__isOutsideTarget(entry->path)) continue;
    auto file = std::make_shared<File>(path + entry->path);
    if (entry->isDirectory) {
      file->createDirectory();
      dispatchEvent(std::make_shared<ZipProgressEvent>(ZipProgressEvent::PROGRESS_OUT, entry, 0, 0));
      continue;
    }

    auto stream = std::make_shared<FileStream>();
    std::shared_ptr<AsyncStep> step;
    Listener progress = makeWriteListener(index, path, nullptr, step);
    step->chain = chain;
    stream->addEventListener(OutputProgressEvent::OUTPUT_PROGRESS, progress);
    stream->addEventListener(IOErrorEvent::IO_ERROR, step->error);
    std::shared_ptr<kit::native::FileWriter> ahead;
    if (chain && chain->ahead) {
      auto slot = chain->slotOf.find(index);
      if (slot != chain->slotOf.end()) ahead = chain->ahead->take(slot->second);
    }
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
    if (!entry->data) {
      stream->__writeOwned({});
      return;
    }
    auto bytes = std::make_shared<EntryBytes>(*entry);
    stream->__writeFrom(bytes->source(bytes), EntryBytes::expected(*entry), bytes);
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
    ZipObjectPtr entry = i >= 0 && i < static_cast<int>(zip->__contents.size()) ? zip->__contents[i] : nullptr;
    zip->dispatchEvent(
        std::make_shared<ZipProgressEvent>(ZipProgressEvent::PROGRESS_OUT, entry, e->bytesTotal, e->bytesPending));
    if (e->bytesPending != 0) return;
    auto stream = std::dynamic_pointer_cast<FileStream>(e->currentTarget);
    if (!stream) return;
    stream->removeEventListener(OutputProgressEvent::OUTPUT_PROGRESS, step->progress);
    // A damaged entry is traced and gets no file; the others go on.
    std::string damage = stream->__sourceError();
    if (!damage.empty() && entry) runtime::trace(runtime::Dynamic(damage), {runtime::Dynamic(entry->path)});
    auto chain = step->chain;
    // A failed rename reaches the error listener while close() runs.
    stream->close();
    stream->removeEventListener(IOErrorEvent::IO_ERROR, step->error);
    step->release();
    if (step->failed) return;
    // Nor does it keep an older file of that name (a reinstall over an
    // older game): a file that is there passes an existence test, so it
    // would never be fetched again.
    if (!damage.empty() && entry && !removeOlderFile(File(path + entry->path))) {
      zip->dispatchEvent(std::make_shared<IOErrorEvent>(IOErrorEvent::IO_ERROR, false, false,
                                                        EXTRACT_FAILED + entry->path + ": " + OLDER_FILE_KEPT));
      return;
    }
    zip->writeObjectAsync(++step->index, path, chain);
  });
  step->error = Listener([zip, step](const EventPtr& ev) {
    auto e = std::dynamic_pointer_cast<IOErrorEvent>(ev);
    if (auto stream = std::dynamic_pointer_cast<FileStream>(ev->currentTarget)) {
      stream->removeEventListener(OutputProgressEvent::OUTPUT_PROGRESS, step->progress);
      stream->removeEventListener(IOErrorEvent::IO_ERROR, step->error);
    }
    step->failed = true;
    step->release();
    int i = step->index;
    std::string entryPath =
        i >= 0 && i < static_cast<int>(zip->__contents.size()) ? zip->__contents[i]->path : std::string();
    zip->dispatchEvent(std::make_shared<IOErrorEvent>(IOErrorEvent::IO_ERROR, false, false,
                                                      EXTRACT_FAILED + entryPath + ": " + (e ? e->text : "")));
  });
  if (!listener) step->progress = fn;
  return fn;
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
        for (auto& e : z.__contents) list->push_back(Dynamic(e));
        return Dynamic(list);
      },
      nullptr);
  b.var(
      "__contentsMap",
      [](ZipFile& z) {
        auto map = runtime::makeObject();
        for (auto& [k, v] : z.__contentsMap) map->set(k, Dynamic(v));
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
