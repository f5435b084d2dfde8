#include "native/ReadOnlyFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/windows/Utf16.h"

namespace kit::native {

std::FILE* openReadOnly(const std::string& path, std::size_t& size, std::string& error) {
  // The path is UTF-8; the C library's own open would read it in the
  // system's code page.
  auto wide = platform::windows::toUtf16(path);
  if (!wide) {
    error = "not a UTF-8 path";
    return nullptr;
  }
  std::FILE* f = ::_wfopen(wide->c_str(), L"rb");
  if (!f) {
    error = std::strerror(errno);
    return nullptr;
  }
  struct _stat64 st;
  if (::_fstat64(::_fileno(f), &st) != 0) {
    error = std::strerror(errno);
    std::fclose(f);
    return nullptr;
  }
  if ((st.st_mode & _S_IFMT) != _S_IFREG) {
    error = (st.st_mode & _S_IFMT) == _S_IFDIR ? "a folder" : "not a regular file";
    std::fclose(f);
    return nullptr;
  }
  size = static_cast<std::size_t>(st.st_size);
  return f;
}

}  // namespace kit::native
