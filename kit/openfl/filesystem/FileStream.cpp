#include "openfl/filesystem/FileStream.h"

#include <cstring>

#include "native/Loop.h"
#include "native/TemporaryFile.h"
#include "openfl/events/ErrorEvent.h"
#include "openfl/events/OutputProgressEvent.h"
#include "openfl/filesystem/FileMode.h"
#include "runtime/Thrown.h"

namespace openfl::filesystem {

using openfl::events::IOErrorEvent;
using openfl::events::OutputProgressEvent;

FileStream::~FileStream() {
  std::string ignored;
  if (in_ != kit::native::NO_FILE) kit::native::closeFile(in_, ignored);
  // An unclosed writer drops its temporary file when it goes.
}

void FileStream::open(const std::shared_ptr<File>& file, const std::string& fileMode) {
  close();
  std::string path = file ? file->get_nativePath() : std::string();
  async_ = false;
  if (path.empty()) throw runtime::Thrown(OPEN_FAILED + path);
  if (fileMode == FileMode::READ) {
    // Only a regular file is read: a folder or a pipe in its place fails
    // here, at once.
    std::uint64_t size = 0;
    std::string error;
    in_ = kit::native::openForReading(path, size, error);
    if (in_ == kit::native::NO_FILE) throw runtime::Thrown(OPEN_FAILED + path + " (" + error + ")");
    inSize_ = static_cast<std::size_t>(size);
    inPos_ = 0;
  } else if (fileMode == FileMode::WRITE) {
    writer_ = kit::native::FileWriter::open(path);
  } else {
    throw runtime::Thrown("Unsupported file mode: " + fileMode);
  }
  mode_ = fileMode;
}

void FileStream::openAsync(const std::shared_ptr<File>& file, const std::string& fileMode) {
  if (fileMode != FileMode::WRITE) throw runtime::Thrown("Unsupported asynchronous file mode: " + fileMode);
  open(file, fileMode);
  async_ = true;
  listenToWriter();
}

void FileStream::__openAsyncWith(std::shared_ptr<kit::native::FileWriter> writer) {
  close();
  writer->checkTarget();
  writer_ = std::move(writer);
  mode_ = FileMode::WRITE;
  async_ = true;
  // Alive until the write's last report, as a stream with a queued write is.
  writing_ = std::static_pointer_cast<FileStream>(shared_from_this());
  listenToWriter();
}

void FileStream::listenToWriter() {
  std::weak_ptr<FileStream> weak = std::static_pointer_cast<FileStream>(shared_from_this());
  // These run on the worker; the events go to the main thread.
  writer_->setCallbacks(
      [weak](double total, double pending) {
        if (auto self = weak.lock())
          kit::native::Loop::main().post([self, total, pending] {
            auto keep = pending == 0 ? std::move(self->writing_) : nullptr;
            self->dispatchEvent(std::make_shared<OutputProgressEvent>(OutputProgressEvent::OUTPUT_PROGRESS, false,
                                                                      false, pending, total));
          });
      },
      [weak](const std::string& message) {
        if (auto self = weak.lock())
          kit::native::Loop::main().post([self, message] {
            auto keep = std::move(self->writing_);
            self->dispatchIOError(message);
          });
      });
}

void FileStream::dispatchIOError(const std::string& text) {
  dispatchEvent(std::make_shared<IOErrorEvent>(IOErrorEvent::IO_ERROR, false, false, text));
}

void FileStream::readBytes(openfl::utils::ByteArray& bytes, std::size_t offset, std::size_t length) {
  if (in_ == kit::native::NO_FILE) throw runtime::Thrown(NOT_OPEN);
  std::size_t available = get_bytesAvailable();
  if (length == 0) length = available;
  if (length > available) throw runtime::Thrown(END_OF_FILE);
  if (bytes.b.size() < offset + length) bytes.b.resize(offset + length);
  for (std::size_t done = 0; done < length;) {
    std::string error;
    long long n = kit::native::readSome(in_, bytes.b.data() + offset + done, length - done, error);
    if (n <= 0) throw runtime::Thrown(END_OF_FILE);
    done += static_cast<std::size_t>(n);
  }
  inPos_ += length;
}

void FileStream::writeBytes(const runtime::Bytes& bytes, std::size_t offset, std::size_t length) {
  if (offset > bytes.b.size()) offset = bytes.b.size();
  if (length == 0 || length > bytes.b.size() - offset) length = bytes.b.size() - offset;
  // A whole download that waits in a temporary file (a large one) becomes
  // the written file by a link: its bytes are not copied a second time.
  if (!async_ && writer_ && offset == 0 && length == bytes.b.size() && length > 0)
    if (auto* temporary = dynamic_cast<const kit::native::TemporaryFile*>(bytes.b.wholeSource()))
      if (writer_->adopt(*temporary)) return;
  write(bytes.b.data() + offset, length);
}

void FileStream::writeUTFBytes(const std::string& text) {
  write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void FileStream::write(const std::uint8_t* data, std::size_t n) {
  if (!async_) {
    if (!writer_) throw runtime::Thrown(NOT_OPEN);
    writer_->write(data, n);
    return;
  }
  __writeOwned(std::vector<std::uint8_t>(data, data + n));
}

void FileStream::__writeOwned(std::vector<std::uint8_t> bytes) {
  if (!writer_) throw runtime::Thrown(NOT_OPEN);
  if (!async_) {
    writer_->write(bytes.data(), bytes.size());
    return;
  }
  writer_->writeAsync(std::move(bytes), shared_from_this());
}

void FileStream::__writeShared(const std::shared_ptr<const runtime::Bytes>& bytes) {
  if (!bytes) return __writeOwned({});
  if (!writer_) throw runtime::Thrown(NOT_OPEN);
  if (!async_) {
    writer_->write(bytes->b.data(), bytes->b.size());
    return;
  }
  writer_->writeAsync(bytes->b.data(), bytes->b.size(), bytes, shared_from_this());
}

void FileStream::__writeFrom(kit::native::FileWriter::Source source, std::optional<std::size_t> expected,
                             std::shared_ptr<const void> owner) {
  if (!writer_) throw runtime::Thrown(NOT_OPEN);
  if (!async_) {
    writer_->writeFrom(source);
    return;
  }
  // A small write is done here, its reports queued on the loop as the
  // worker's would be: two thread hand-offs cost more than the write.
  if (expected && *expected <= WRITE_HERE_MAX) {
    writer_->writeHereFrom(source, expected);
    return;
  }
  // The owner of the source's bytes goes with the job.
  auto keep = std::make_shared<std::pair<std::shared_ptr<const void>, std::shared_ptr<FileStream>>>(
      std::move(owner), std::static_pointer_cast<FileStream>(shared_from_this()));
  writer_->writeAsyncFrom(std::move(source), expected, keep);
}

std::size_t FileStream::get_bytesAvailable() const {
  return in_ != kit::native::NO_FILE && inPos_ < inSize_ ? inSize_ - inPos_ : 0;
}

void FileStream::close() {
  if (in_ != kit::native::NO_FILE) {
    std::string ignored;
    kit::native::closeFile(in_, ignored);
    in_ = kit::native::NO_FILE;
    inSize_ = inPos_ = 0;
  }
  auto writer = std::move(writer_);
  writer_.reset();
  mode_.clear();
  if (!writer) return;
  if (!async_) {
    writer->commit();
    return;
  }
  // A failed write has already been reported; only a failure of the final
  // rename is news here.
  bool reported = writer->failed() || !writer->sourceError().empty();
  try {
    writer->commit();
  } catch (const runtime::Thrown& e) {
    if (!reported) dispatchIOError(e.what());
  }
}

}  // namespace openfl::filesystem
