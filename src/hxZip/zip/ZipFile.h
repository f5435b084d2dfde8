#pragma once
// One zip archive held in memory: its bytes, its entries in archive order and
// a map from entry path to entry, with blocking and asynchronous extraction.
//
// Asynchronous extraction writes one entry at a time through an asynchronous
// file stream and reports "progressOut" (ZipProgressEvent) per step and a
// plain "complete" Event at the end. A write that fails on the worker ends
// the chain: the archive then dispatches an "ioError" IOErrorEvent whose
// text names the entry's path and the cause, and no "complete". An entry
// whose bytes are damaged is traced and leaves no file at its path, not
// even an older one, and the chain goes on.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hxZip/zip/ExtractedFiles.h"
#include "hxZip/zip/ZipEntries.h"
#include "hxZip/zip/ZipObject.h"
#include "openfl/events/EventDispatcher.h"
#include "openfl/utils/ByteArray.h"
#include "runtime/Bytes.h"
#include "runtime/Dynamic.h"
#include "runtime/zip/BytesInput.h"

namespace hxZip::zip {

class ZipFile : public openfl::events::EventDispatcher {
public:
  ZipFile() { __contents.keepMap(&__contentsMap); }
  ZipFile(const ZipFile&) = delete;
  ZipFile& operator=(const ZipFile&) = delete;

  openfl::utils::ByteArrayPtr __data;
  ZipEntries __contents;
  ZipEntries::Map __contentsMap{__contents};

  class Iterator {
  public:
    explicit Iterator(const ZipEntries& items) : items_(&items) {}
    bool hasNext() const { return at_ < items_->size(); }
    ZipObjectPtr next() { return hasNext() ? (*items_)[at_++] : nullptr; }

  private:
    const ZipEntries* items_;
    std::size_t at_ = 0;
  };

  ZipObjectPtr getZipObject(const std::string& path) const;
  void saveAs(const std::string& path);
  void unzipTo(const std::string& path, bool async = false);
  void __unzipAsync(const std::string& path);
  void __writeObjectAsync(int index, const std::string& path);
  openfl::events::Listener __onAsyncWriteProgress(int index, const std::string& path,
                                                  const openfl::events::Listener& listener);
  void __writeZipFile(const std::string& path);
  void __writeObject(const std::string& path, const ZipObjectPtr& entry);
  Iterator get_iterator() const { return Iterator(__contents); }
  int get_length() const { return static_cast<int>(__contents.size()); }
  void __unpack(const openfl::utils::ByteArrayPtr& data);
  openfl::utils::ByteArrayPtr get_data() const;

  static openfl::utils::ByteArrayPtr decompress(const openfl::utils::ByteArrayPtr& data);
  static runtime::BytesPtr __rawUncompress(runtime::zip::BytesInput& input);

  // Entry paths that are absolute or climb out of the target folder are
  // never extracted.
  static bool __isOutsideTarget(std::string_view entryPath);

  // While the "complete" of an asynchronous extraction is dispatched: the
  // files it has left in the target folder for certain (see ExtractedFiles).
  std::shared_ptr<const ExtractedFiles> __extractedFiles() const;

  inline static const std::string NO_DATA = "The archive holds no bytes";
  inline static const std::string EXTRACT_FAILED = "Could not extract ";
  inline static const std::string OLDER_FILE_KEPT = "damaged, and the older file in its place cannot be removed";

  static void __register();

private:
  struct AsyncStep;
  struct Chain;
  void writeObjectAsync(int index, const std::string& path, const std::shared_ptr<Chain>& chain);
  // The write-progress listener of one entry with the state it shares with
  // that entry's write-error listener.
  openfl::events::Listener makeWriteListener(int index, const std::string& path,
                                             const openfl::events::Listener& listener,
                                             std::shared_ptr<AsyncStep>& step);
  std::shared_ptr<ZipFile> self() { return std::static_pointer_cast<ZipFile>(shared_from_this()); }
  void dispatchProgress(int index, double bytesTotal, double bytesPending);
  // Waits for the files handed to the chain's commits; false, with the
  // error dispatched, when one could not be put in place.
  bool settleCommits(Chain& chain);
  // The chain's end at entry `index`: "Could not extract PATH: why".
  void dispatchExtractFailure(int index, const std::string& why);

  // What the extraction whose "complete" is under way did with each entry.
  std::shared_ptr<const std::vector<ExtractedFiles::Outcome>> outcome_;
  int outcomeFrom_ = 0;
};
using ZipFilePtr = std::shared_ptr<ZipFile>;

}  // namespace hxZip::zip
