#include "runtime/Trace.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "runtime/Std.h"

namespace runtime {
namespace {

// The line and its end in one write: stderr is unbuffered, and a job of
// many files traces one line per file.
void toStderr(const std::string& line) {
  std::string out;
  out.reserve(line.size() + 1);
  out += line;
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

void (*gSink)(const std::string&) = toStderr;

// The file part of a path, so that traces do not carry the build machine's folders.
const char* baseName(const char* path) {
  const char* b = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') b = p + 1;
  return b;
}

}  // namespace

void trace(const Dynamic& value, std::initializer_list<Dynamic> extra, std::source_location where) {
  std::string line = std::string(baseName(where.file_name())) + ":" + std::to_string(where.line()) + ": " +
                     Std::string(value);
  for (auto& e : extra) line += "," + Std::string(e);
  gSink(line);
}

void setTraceSink(void (*sink)(const std::string&)) { gSink = sink ? sink : toStderr; }

}  // namespace runtime
