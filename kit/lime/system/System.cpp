/*
 * Keeps the process's argument list and a name-to-function table of entry points, and turns
 * arguments into window attributes. __setArguments must run before __parseArguments, which reads
 * the stored list. A "--window-NAME=VALUE" item whose NAME is in kOptions is converted to that
 * option's type and written to the record or to its "context" object; any other NAME=VALUE goes
 * into "parameters". exit lets the application's onExit listeners cancel the end of the process,
 * and applicationStorageDirectory builds a per-user folder from the application's metadata.
 */
#include "lime/system/System.h"

// PCRE2 needs the code unit width defined before its header; 8 selects the byte-string API used
// below.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <map>

#include "native/FileSystem.h"
#include "openfl/display/Application.h"
#include "platform/Process.h"
#include "runtime/Std.h"

namespace lime::system {

namespace {

// Function-local statics are built on first use, so calls made during static initialisation still
// find them.
std::vector<std::string>& args() {
  static std::vector<std::string> a;
  return a;
}

std::map<std::string, runtime::Dynamic>& entryPoints() {
  static std::map<std::string, runtime::Dynamic> m;
  return m;
}

enum class Kind { Int, Bool, String };
struct Option {
  const char* name;
  const char* field;
  // When true, the value goes to the record's "context" object instead of the record itself.
  bool inContext;
  Kind kind;
};

// Every "--window-" option name and the attribute it sets.
const Option kOptions[] = {
    {"allow-high-dpi", "allowHighDPI", false, Kind::Bool},
    {"always-on-top", "alwaysOnTop", false, Kind::Bool},
    {"antialiasing", "antialiasing", true, Kind::Int},
    {"background", "background", true, Kind::Int},
    {"borderless", "borderless", false, Kind::Bool},
    {"colorDepth", "colorDepth", true, Kind::Int},
    {"depth", "depth", true, Kind::Bool},
    {"depth-buffer", "depth", true, Kind::Bool},
    {"fullscreen", "fullscreen", false, Kind::Bool},
    {"hardware", "hardware", true, Kind::Bool},
    {"height", "height", false, Kind::Int},
    {"hidden", "hidden", false, Kind::Bool},
    {"maximized", "maximized", false, Kind::Bool},
    {"minimized", "minimized", false, Kind::Bool},
    {"render-type", "type", true, Kind::String},
    {"renderer", "type", true, Kind::String},
    {"render-version", "version", true, Kind::String},
    {"renderer-version", "version", true, Kind::String},
    {"resizable", "resizable", false, Kind::Bool},
    {"stencil", "stencil", true, Kind::Bool},
    {"stencil-buffer", "stencil", true, Kind::Bool},
    {"vsync", "vsync", true, Kind::Bool},
    {"width", "width", false, Kind::Int},
    {"x", "x", false, Kind::Int},
    {"y", "y", false, Kind::Int},
};

// "--window-NAME=VALUE": the name and the value, or nothing.
class WindowOptionPattern {
public:
  WindowOptionPattern() {
    int err;
    PCRE2_SIZE offset;
    // The name may hold only letters, digits and dashes, and PCRE2_DOTALL lets the value hold
    // newlines. For example, "--window-width=1024" gives the name "width" and the value "1024".
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>("^--window-([A-Za-z0-9-]+)=(.*)$"), PCRE2_ZERO_TERMINATED,
                          PCRE2_DOTALL, &err, &offset, nullptr);
    // The match data is sized from the pattern, so it has room for the two capture groups that
    // match reads.
    data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
  }
  ~WindowOptionPattern() {
    pcre2_match_data_free(data_);
    pcre2_code_free(code_);
  }
  bool match(const std::string& s, std::string& name, std::string& value) {
    if (pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), 0, 0, data_, nullptr) < 0) return false;
    // The ovector holds start/end pairs. Pair 0 is the whole match, so entries 2-3 are the name
    // group and 4-5 the value group.
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_);
    name = s.substr(ov[2], ov[3] - ov[2]);
    value = s.substr(ov[4], ov[5] - ov[4]);
    return true;
  }

private:
  pcre2_code* code_;
  pcre2_match_data* data_;
};

// A value that does not read as the option's type leaves the attribute alone.
std::optional<runtime::Dynamic> convert(Kind kind, const std::string& v) {
  switch (kind) {
    case Kind::Int:
      if (auto n = runtime::Std::parseInt(v)) return runtime::Dynamic(static_cast<int>(*n));
      return std::nullopt;
    case Kind::Bool:
      // Only the exact words "true" and "false" count; "1" or "TRUE" leaves the attribute
      // unchanged.
      if (v == "true") return runtime::Dynamic(true);
      if (v == "false") return runtime::Dynamic(false);
      return std::nullopt;
    case Kind::String: return runtime::Dynamic(v);
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> System::arguments() { return args(); }

void System::__setArguments(std::vector<std::string> a) { args() = std::move(a); }

// Registering a name again replaces the earlier function.
void System::__registerEntryPoint(const std::string& name, const runtime::Dynamic& fn) { entryPoints()[name] = fn; }

runtime::Dynamic System::__entryPoint(const std::string& name) {
  auto it = entryPoints().find(name);
  return it == entryPoints().end() ? runtime::Dynamic() : it->second;
}

void System::__parseArguments(const runtime::Dynamic& attributes) {
  auto record = attributes.asObject();
  if (!record) return;
  // The pattern is compiled once per call and freed when the call returns.
  WindowOptionPattern pattern;
  for (auto& argument : args()) {
    std::string name, value;
    const Option* option = nullptr;
    // Option names are unique in kOptions, so at most one entry matches. Aliases such as
    // "renderer" and "render-type" set the same field, so the later argument wins.
    if (pattern.match(argument, name, value))
      for (auto& o : kOptions)
        if (name == o.name) option = &o;
    if (option) {
      auto converted = convert(option->kind, value);
      // A known option whose value has the wrong type is dropped; the continue skips the
      // NAME=VALUE branch, so it is not kept as a parameter either.
      if (!converted) continue;
      runtime::AnonObjectPtr target = record;
      // The context object is made on first need: "--window-vsync=true" on an empty record gives
      // context = {vsync: true}.
      if (option->inContext) {
        target = record->get("context").asObject();
        if (!target) {
          target = runtime::makeObject();
          record->set("context", target);
        }
      }
      target->set(option->field, *converted);
      continue;
    }
    auto eq = argument.find('=');
    // An argument with no '=', or one that starts with '=', is ignored. An unknown
    // "--window-foo=1" gets here and is stored as parameter "--window-foo".
    if (eq == std::string::npos || eq == 0) continue;
    auto parameters = record->get("parameters").asObject();
    if (!parameters) {
      parameters = runtime::makeObject();
      record->set("parameters", parameters);
    }
    std::string key = argument.substr(0, eq);
    // The first argument of a name wins.
    if (!parameters->has(key)) parameters->set(key, runtime::Dynamic(argument.substr(eq + 1)));
  }
}

void System::exit(int code) {
  // With no current application, the process ends at once.
  if (auto app = openfl::display::Application::current) {
    app->onExit.dispatch(code);
    // dispatch resets canceled at its start, so this reads only what this exit's listeners did.
    if (app->onExit.canceled) return;
  }
  platform::exitProcess(code);
}

std::string System::applicationStorageDirectory() {
  std::string company = "MyCompany", file = "MyApplication";
  if (auto app = openfl::display::Application::current) {
    // If meta holds a key more than once, the last value wins.
    for (auto& [key, value] : app->meta) {
      if (key == "company") company = value;
      if (key == "file") file = value;
    }
  }
  return kit::native::FileSystem::prefPath(company, file);
}

}  // namespace lime::system
