// The machine's limit for a full install, made with the launcher's own means
// and as many threads: the archive fetched over HTTPS with libcurl (OpenSSL)
// into a nameless temporary file in the target folder and mapped, then every
// entry inflated (libdeflate for a whole entry of up to 4 MiB, zlib in pieces
// of 1 MiB beyond), checked against its size and CRC-32 (libdeflate's) and
// written on THREADS threads, each file to a temporary name beside it and
// renamed into place. Download first, then extraction, as the launcher does.
//
// What a limit leaves out: events, progress, the manifest and the second
// pass; each folder is made and opened once, before the threads start; the
// entry list is read from the central directory; each thread renames its own
// files (the launcher renames on one thread of its own, in archive order).
//
//   bench_install_limit URL CA_FILE OUT_FOLDER [THREADS]
//
// THREADS defaults to the launcher's count for an archive's extraction:
// one less than the cores, at most 4, at most one per file. Prints one line
// of key=value pairs: seconds of the fetch, of reading the entry list and
// making the folders, and of the extraction.
#include <curl/curl.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t PIECE = 1 << 20;
constexpr std::uint64_t WHOLE_MAX = std::uint64_t{4} << 20;
constexpr long RECEIVE_BUFFER = 256 * 1024;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "bench_install_limit: %s\n", why.c_str());
  std::exit(1);
}

std::string errnoText() { return std::strerror(errno); }

void writeAll(int fd, const std::uint8_t* p, std::size_t n, const std::string& what) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      fail("write " + what + ": " + errnoText());
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  writeAll(*static_cast<int*>(user), reinterpret_cast<const std::uint8_t*>(data), size * count, "archive");
  return size * count;
}

// The archive's bytes in a file that has no name, as the launcher keeps a
// large download.
int fetch(const char* url, const char* ca, const std::string& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) fail("temporary file in " + folder + ": " + errnoText());
  CURL* e = curl_easy_init();
  if (!e) fail("curl_easy_init");
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(e, CURLOPT_URL, url);
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_CAINFO, ca);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, RECEIVE_BUFFER);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &fd);
  CURLcode rc = curl_easy_perform(e);
  if (rc != CURLE_OK) fail(std::string("fetch: ") + (error[0] ? error : curl_easy_strerror(rc)));
  curl_easy_cleanup(e);
  return fd;
}

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | static_cast<std::uint32_t>(le16(p + 2)) << 16; }
std::uint64_t le64(const std::uint8_t* p) { return le32(p) | static_cast<std::uint64_t>(le32(p + 4)) << 32; }

struct Entry {
  std::string folder;  // below the target, "" for the target itself
  std::string name;    // in that folder; empty for a folder entry
  int dir = -1;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t storedSize = 0, size = 0;
  const std::uint8_t* data = nullptr;
};

// Every entry of the archive, from its central directory (zip64 included).
std::vector<Entry> entriesOf(const std::uint8_t* z, std::size_t n) {
  if (n < 22) fail("not a zip archive");
  std::size_t end = std::string::npos;
  for (std::size_t i = n - 22;; --i) {
    if (le32(z + i) == 0x06054b50) {
      end = i;
      break;
    }
    if (i == 0 || n - i > 22 + 65535) break;
  }
  if (end == std::string::npos) fail("no end of central directory");
  std::uint64_t count = le16(z + end + 10), at = le32(z + end + 16);
  if (count == 0xffff || at == 0xffffffffu) {
    if (end < 20 || le32(z + end - 20) != 0x07064b50) fail("no zip64 locator");
    std::uint64_t record = le64(z + end - 20 + 8);
    if (record + 56 > n || le32(z + record) != 0x06064b50) fail("no zip64 end record");
    count = le64(z + record + 32);
    at = le64(z + record + 48);
  }
  std::vector<Entry> entries;
  entries.reserve(count);
  for (std::uint64_t k = 0; k < count; ++k) {
    if (at + 46 > n || le32(z + at) != 0x02014b50) fail("bad central directory");
    const std::uint8_t* h = z + at;
    Entry e;
    e.method = le16(h + 10);
    e.crc = le32(h + 16);
    e.storedSize = le32(h + 20);
    e.size = le32(h + 24);
    std::size_t nameLength = le16(h + 28), extraLength = le16(h + 30), commentLength = le16(h + 32);
    std::uint64_t local = le32(h + 42);
    if (at + 46 + nameLength + extraLength > n) fail("bad central directory");
    std::string path(reinterpret_cast<const char*>(h + 46), nameLength);
    for (const std::uint8_t *x = h + 46 + nameLength, *xe = x + extraLength; x + 4 <= xe;) {
      std::size_t size = le16(x + 2);
      if (le16(x) == 1) {
        const std::uint8_t* v = x + 4;
        if (e.size == 0xffffffffu) e.size = le64(v), v += 8;
        if (e.storedSize == 0xffffffffu) e.storedSize = le64(v), v += 8;
        if (local == 0xffffffffu) local = le64(v);
      }
      x += 4 + size;
    }
    at += 46 + nameLength + extraLength + commentLength;
    if (local + 30 > n || le32(z + local) != 0x04034b50) fail("bad local header: " + path);
    std::uint64_t data = local + 30 + le16(z + local + 26) + le16(z + local + 28);
    if (data + e.storedSize > n) fail("entry past the end: " + path);
    e.data = z + data;
    if (path.empty() || path.front() == '/' || ("/" + path + "/").find("/../") != std::string::npos)
      fail("refused path: " + path);
    std::size_t slash = path.find_last_of('/');
    e.folder = slash == std::string::npos ? "" : path.substr(0, slash);
    e.name = slash == std::string::npos ? path : path.substr(slash + 1);
    entries.push_back(std::move(e));
  }
  return entries;
}

// Makes every folder the entries name, once, and opens it for the threads.
std::map<std::string, int> openFolders(const std::string& target, std::vector<Entry>& entries) {
  std::map<std::string, int> folders;
  for (auto& e : entries) folders.emplace(e.folder, -1);
  for (auto& [folder, fd] : folders) {
    std::string path = target;
    for (std::size_t from = 0; from < folder.size();) {
      std::size_t to = std::min(folder.find('/', from), folder.size());
      path += "/" + folder.substr(from, to - from);
      if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) fail("mkdir " + path + ": " + errnoText());
      from = to + 1;
    }
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail("open " + path + ": " + errnoText());
  }
  for (auto& e : entries) e.dir = folders[e.folder];
  return folders;
}

struct Worker {
  libdeflate_decompressor* whole = libdeflate_alloc_decompressor();
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(PIECE);
  ~Worker() { libdeflate_free_decompressor(whole); }
};

void extract(const Entry& e, std::size_t index, Worker& w) {
  if (e.name.empty()) return;  // a folder: made already
  const std::string what = e.folder + "/" + e.name;
  const std::string temporary = ".sns-limit-" + std::to_string(index);
  int fd = ::openat(e.dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) fail("create " + what + ": " + errnoText());
  std::uint32_t crc = 0;
  std::uint64_t produced = 0;
  auto put = [&](const std::uint8_t* p, std::size_t n) {
    crc = libdeflate_crc32(crc, p, n);
    produced += n;
    writeAll(fd, p, n, what);
  };
  if (e.method == 0) {
    for (std::uint64_t at = 0; at < e.storedSize; at += PIECE)
      put(e.data + at, static_cast<std::size_t>(std::min<std::uint64_t>(PIECE, e.storedSize - at)));
  } else if (e.method == 8 && e.size <= WHOLE_MAX) {
    std::size_t size = static_cast<std::size_t>(e.size), in = 0, out = 0;
    if (w.buffer.size() < size + 1) w.buffer.resize(size + 1);
    auto rc = libdeflate_deflate_decompress_ex(w.whole, e.data, e.storedSize, w.buffer.data(), size + 1, &in, &out);
    if (rc != LIBDEFLATE_SUCCESS) fail("inflate " + what);
    put(w.buffer.data(), out);
  } else if (e.method == 8) {
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) fail("inflateInit2");
    std::uint64_t fed = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
      if (zs.avail_in == 0) {
        zs.next_in = const_cast<Bytef*>(e.data + fed);
        zs.avail_in = static_cast<uInt>(std::min<std::uint64_t>(e.storedSize - fed, UINT_MAX));
        fed += zs.avail_in;
      }
      zs.next_out = w.buffer.data();
      zs.avail_out = static_cast<uInt>(PIECE);
      rc = ::inflate(&zs, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END) fail("inflate " + what);
      put(w.buffer.data(), PIECE - zs.avail_out);
      if (rc == Z_OK && zs.avail_in == 0 && fed == e.storedSize && zs.avail_out > 0) fail("inflate " + what + ": eof");
    }
    inflateEnd(&zs);
  } else {
    fail("compression method " + std::to_string(e.method) + ": " + what);
  }
  if (produced != e.size || crc != e.crc) fail("size or CRC-32 mismatch: " + what);
  if (::close(fd) != 0) fail("close " + what + ": " + errnoText());
  if (::renameat(e.dir, temporary.c_str(), e.dir, e.name.c_str()) != 0) fail("rename " + what + ": " + errnoText());
}

unsigned launcherThreads(std::size_t files) {
  unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::size_t>({cores - 1, 4, std::max<std::size_t>(files, 1)}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: %s URL CA_FILE OUT_FOLDER [THREADS]\n", argv[0]);
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
  std::string target = argv[3];
  if (::mkdir(target.c_str(), 0755) != 0 && errno != EEXIST) fail("mkdir " + target + ": " + errnoText());

  auto t0 = Clock::now();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  int archive = fetch(argv[1], argv[2], target);
  struct stat st;
  if (::fstat(archive, &st) != 0 || st.st_size == 0) fail("empty archive");
  std::size_t length = static_cast<std::size_t>(st.st_size);
  void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, archive, 0);
  if (map == MAP_FAILED) fail("mmap: " + errnoText());
  auto t1 = Clock::now();

  auto entries = entriesOf(static_cast<const std::uint8_t*>(map), length);
  auto folders = openFolders(target, entries);
  std::size_t files = std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.name.empty(); });
  unsigned threads = argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : launcherThreads(files);
  if (threads == 0) fail("no threads");
  auto t2 = Clock::now();

  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i)
    pool.emplace_back([&] {
      Worker w;
      for (std::size_t k; (k = next.fetch_add(1)) < entries.size();) extract(entries[k], k, w);
    });
  for (auto& t : pool) t.join();
  auto t3 = Clock::now();

  for (auto& [folder, fd] : folders) ::close(fd);
  ::munmap(map, length);
  ::close(archive);
  std::printf("fetch=%.4f list=%.4f extract=%.4f threads=%u entries=%zu files=%zu archive_mib=%.1f\n", seconds(t0, t1),
              seconds(t1, t2), seconds(t2, t3), threads, entries.size(), files, length / 1048576.0);
  return 0;
}
