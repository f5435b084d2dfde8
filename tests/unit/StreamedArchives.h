#pragma once
// Archives made by streaming writers, which cannot go back to a local
// header: Info-ZIP zip and bsdtar writing to a pipe, Python's zipfile
// writing to a stream it cannot seek.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace testing_support {

// Such writers mark stored entries (empty files at least) as sized after
// their data; only the central directory says where those data end.
inline void makeStreamedStoredArchives(const TempDir& dir) {
  writeFile(dir / "in/a.txt", "hello");
  writeFile(dir / "in/empty.txt", "");
  writeFile(dir / "in/sub/ten.bin", "0123456789");
  std::filesystem::create_directories(dir / "in/emptydir");
  run(dir.path(),
      "cd in && zip -q -r - a.txt empty.txt sub emptydir | cat > ../infozip-pipe.zip"
      " && zip -q -0 -r - a.txt empty.txt sub emptydir | cat > ../infozip-pipe-stored.zip"
      " && bsdtar --format zip --options zip:compression=store -cf - a.txt empty.txt sub emptydir"
      " | cat > ../bsdtar-store.zip");
  python(dir.path(), R"(import zipfile, io
class Pipe(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def write(self, b): return self.f.write(b)
with open('python-stream.zip', 'wb') as out:
    with zipfile.ZipFile(Pipe(out), 'w', zipfile.ZIP_STORED) as z:
        z.writestr('a.txt', b'hello')
        z.writestr('empty.txt', b'')
        with z.open('sub/ten.bin', 'w') as f: f.write(b'0123456789')
        z.writestr(zipfile.ZipInfo('emptydir/'), b'')
with open('python-stream-zip64.zip', 'wb') as out:
    with zipfile.ZipFile(Pipe(out), 'w', zipfile.ZIP_STORED) as z:
        with z.open('a.txt', 'w', force_zip64=True) as f: f.write(b'hello')
        with z.open('empty.txt', 'w', force_zip64=True) as f: pass
        with z.open('sub/ten.bin', 'w', force_zip64=True) as f: f.write(b'0123456789')
        z.writestr(zipfile.ZipInfo('emptydir/'), b'')
)");
}

// What each file of those archives holds; they also hold the empty folder
// "emptydir/" (and, from bsdtar and Info-ZIP, "sub/").
inline const std::map<std::string, std::string>& streamedArchiveFiles() {
  static const std::map<std::string, std::string> files = {
      {"a.txt", "hello"}, {"empty.txt", ""}, {"sub/ten.bin", "0123456789"}};
  return files;
}

inline const std::vector<std::string>& streamedArchiveNames() {
  static const std::vector<std::string> names = {"infozip-pipe.zip", "infozip-pipe-stored.zip", "bsdtar-store.zip",
                                                 "python-stream.zip", "python-stream-zip64.zip"};
  return names;
}

}  // namespace testing_support
