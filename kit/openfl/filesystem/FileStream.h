#pragma once
// Reads a file whole or writes one. A written file is replaced only at
// close(): until then the bytes sit in a temporary file beside it, so a
// stream that fails or is dropped unclosed leaves the old file (or none).
//
// "write" with open(): blocking writes, failures thrown as runtime::Thrown.
// "write" with openAsync(): writes run on the kit's file worker and are
// reported as "outputProgress" events on the main thread (bytesTotal: bytes
// handed to the stream so far, bytesPending: those not yet in the file); a
// failed write is reported as "ioError". The stream must live in a
// shared_ptr for openAsync; it stays alive while its writes are pending.
// "read" with open(): blocking reads from the file's start.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "native/FileWriter.h"
#include "openfl/events/EventDispatcher.h"
#include "openfl/filesystem/File.h"
#include "openfl/utils/ByteArray.h"

namespace openfl::filesystem {

class FileStream : public openfl::events::EventDispatcher {
public:
  FileStream() = default;
  ~FileStream() override;

  void open(const std::shared_ptr<File>& file, const std::string& fileMode);
  void openAsync(const std::shared_ptr<File>& file, const std::string& fileMode);
  // openAsync(file, "write") with a writer already open for the file (made
  // ahead of its turn, its write perhaps under way): its reports arrive as
  // this stream's events from now on.
  void __openAsyncWith(std::shared_ptr<kit::native::FileWriter> writer);

  // Reads `length` bytes (0: all that are left) into `bytes` at `offset`.
  void readBytes(openfl::utils::ByteArray& bytes, std::size_t offset = 0, std::size_t length = 0);
  // Writes `length` bytes (0: all from `offset` on) of `bytes`.
  void writeBytes(const runtime::Bytes& bytes, std::size_t offset = 0, std::size_t length = 0);
  void writeUTFBytes(const std::string& text);
  // Hands bytes over without a copy; for callers that drop them afterwards.
  void __writeOwned(std::vector<std::uint8_t> bytes);
  // Writes all of `bytes` without a copy; the caller leaves them unchanged
  // until the write is reported done.
  void __writeShared(const std::shared_ptr<const runtime::Bytes>& bytes);
  // Writes the bytes that `source` makes piece by piece (on the worker for
  // an asynchronous stream, counted as `expected` bytes). When the source
  // fails, a blocking stream throws; an asynchronous one reports its last
  // progress with nothing pending, __sourceError() says why, and close()
  // leaves no file and reports nothing.
  void __writeFrom(kit::native::FileWriter::Source source, std::optional<std::size_t> expected,
                   std::shared_ptr<const void> owner);
  std::string __sourceError() const { return writer_ ? writer_->sourceError() : std::string(); }
  std::size_t get_bytesAvailable() const;
  // Read mode: releases the file. Write mode: waits for pending writes and
  // puts the file in place. A blocking stream throws when that fails, an
  // asynchronous one dispatches "ioError" (once per failure).
  void close();

  // Asynchronous writes from a source of at most this many bytes run on the
  // calling thread; their events still arrive through the loop.
  static constexpr std::size_t WRITE_HERE_MAX = 256 * 1024;

  inline static const std::string OPEN_FAILED = "Could not open file:";
  inline static const std::string NOT_OPEN = "The stream is not open";
  inline static const std::string END_OF_FILE = "End of file was encountered.";

private:
  void write(const std::uint8_t* data, std::size_t n);
  void dispatchIOError(const std::string& text);
  void listenToWriter();

  std::string mode_;
  bool async_ = false;
  std::shared_ptr<kit::native::FileWriter> writer_;
  std::shared_ptr<FileStream> writing_;
  kit::native::FileHandle in_ = kit::native::NO_FILE;
  std::size_t inSize_ = 0;
  std::size_t inPos_ = 0;
};
using FileStreamPtr = std::shared_ptr<FileStream>;

}  // namespace openfl::filesystem
