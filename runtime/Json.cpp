#include "runtime/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <system_error>

#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

namespace runtime {
namespace {

using json = nlohmann::ordered_json;

// The length of the well-formed UTF-8 sequence that begins at s[i] (a
// byte of 0x80 or more), or 0: no overlong forms, no surrogates, nothing
// above U+10FFFF.
std::size_t utf8Sequence(std::string_view s, std::size_t i) {
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  auto follows = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
    return i + k < s.size() && at(k) >= lo && at(k) <= hi;
  };
  const unsigned char c = at(0);
  if (c >= 0xC2 && c <= 0xDF) return follows(1) ? 2 : 0;
  if (c == 0xE0) return follows(1, 0xA0) && follows(2) ? 3 : 0;
  if (c == 0xED) return follows(1, 0x80, 0x9F) && follows(2) ? 3 : 0;
  if (c >= 0xE1 && c <= 0xEF) return follows(1) && follows(2) ? 3 : 0;
  if (c == 0xF0) return follows(1, 0x90) && follows(2) && follows(3) ? 4 : 0;
  if (c >= 0xF1 && c <= 0xF3) return follows(1) && follows(2) && follows(3) ? 4 : 0;
  if (c == 0xF4) return follows(1, 0x80, 0x8F) && follows(2) && follows(3) ? 4 : 0;
  return 0;
}

// Whether `s` is all well-formed UTF-8: eight bytes at a time while they
// are ASCII, as a manifest's texts are.
bool isUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (i + 8 <= s.size()) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
    } else if (std::size_t n = utf8Sequence(s, i)) {
      i += n;
    } else {
      return false;
    }
  }
  return true;
}

// How many of the first bytes of `s` print as they are in JSON text: ASCII
// but the quote, the backslash and control characters. Eight at a time.
std::size_t plainAscii(std::string_view s) {
  constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  auto hasByte = [&](std::uint64_t w, unsigned char b) { return ((w ^ (ones * b)) - ones) & ~(w ^ (ones * b)) & highs; };
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if ((w & highs) || ((w - ones * 0x20) & ~w & highs) || hasByte(w, '"') || hasByte(w, '\\')) break;
  }
  for (; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80 || c < 0x20 || c == '"' || c == '\\') break;
  }
  return i;
}

// Reads the document straight into values, with no tree of the library's
// own in between: a manifest of many entries is read once, not twice.
// Arrays and objects nested deeper than Json::MAX_DEPTH are not taken as
// JSON (a hostile document of hundreds of thousands of levels would make
// every later walk over the value recurse that deep). The text is still read
// to its end, by a reader that keeps its own stack, so that text that is not
// JSON at all says so first.
//
// The members of each open array or object gather in a buffer of its level,
// kept from one container to the next, and move into a container of their
// exact number when it closes: a manifest of 100,000 entries makes 100,000
// small objects, each then allocated once (a big container takes the buffer
// itself instead).
class ValueReader {
public:
  Dynamic result;
  bool tooDeep = false;
  bool notUtf8 = false;  // a text (with its escapes undone) is not UTF-8

  bool Null() { return put(Dynamic()); }
  bool Bool(bool v) { return put(Dynamic(v)); }
  // Numbers come as their text (the reader checks its form), read here to
  // the nearest double. A written "1.0" stays a Float; integral values in
  // range become Int only when they were written as integers.
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    const char* end = s + n;
    if (std::find_if(s, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
      std::int64_t i = 0;
      std::uint64_t u = 0;
      if (*s == '-' ? std::from_chars(s, end, i).ec == std::errc() : std::from_chars(s, end, u).ec == std::errc())
        return put(Dynamic::number(*s == '-' ? static_cast<double>(i) : static_cast<double>(u)));
    }
    double d = 0;
    // Beyond a double's range either way: infinite or zero, as strtod has
    // it (the text ends in a NUL).
    if (std::from_chars(s, end, d).ec == std::errc::result_out_of_range) d = std::strtod(s, nullptr);
    return put(Dynamic(d));
  }
  // Not called: numbers come as text.
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(std::int64_t) { return false; }
  bool Uint64(std::uint64_t) { return false; }
  bool Double(double) { return false; }
  bool String(const char* s, rapidjson::SizeType n, bool) {
    if (!text(s, n)) return false;
    return put(Dynamic(std::string(s, n)));
  }
  bool StartObject() { return open(true); }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    if (!text(s, n)) return false;
    if (skipped_ == 0) levels_[depth_ - 1].name(std::string_view(s, n));
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool StartArray() { return open(false); }
  bool EndArray(rapidjson::SizeType) { return close(); }

private:
  struct Level {
    bool object = false;
    FieldName key{std::string_view()};      // the key being read (objects)
    std::vector<AnonObject::Field> fields;  // the fields read so far (objects)
    Array items;                            // the items read so far (arrays)
    // The names met at this level lately: the objects of a list name the
    // same fields over and over, and are found here without the process's
    // table of names.
    std::vector<FieldName> recent;
    std::size_t replaced = 0;

    void name(std::string_view text) {
      constexpr std::size_t RECENT = 8;
      for (auto& n : recent)
        if (n == text) {
          key = n;
          return;
        }
      key = FieldName(text);
      if (recent.size() < RECENT)
        recent.push_back(key);
      else
        recent[replaced++ % RECENT] = key;
    }
  };

  // Texts are checked here rather than by the reader, which would take
  // them a character at a time; an escaped lone surrogate fails here too.
  bool text(const char* s, rapidjson::SizeType n) {
    notUtf8 = !isUtf8(std::string_view(s, n));
    return !notUtf8;
  }

  bool put(Dynamic v) {
    if (skipped_ > 0) return true;
    if (depth_ == 0) {
      result = std::move(v);
      return true;
    }
    Level& level = levels_[depth_ - 1];
    if (level.object)
      level.fields.emplace_back(level.key, std::move(v));
    else
      level.items.push_back(std::move(v));
    return true;
  }
  bool open(bool object) {
    if (skipped_ > 0 || static_cast<int>(depth_) >= Json::MAX_DEPTH) {
      tooDeep = true;
      ++skipped_;
      return true;
    }
    if (depth_ == levels_.size()) levels_.emplace_back();
    levels_[depth_++].object = object;
    return true;
  }
  bool close() {
    if (skipped_ > 0) {
      --skipped_;
      return true;
    }
    Level& level = levels_[--depth_];
    Dynamic container;
    if (level.object)
      container = Dynamic(std::make_shared<AnonObject>(taken(level.fields)));
    else
      container = Dynamic(std::make_shared<Array>(taken(level.items)));
    return put(std::move(container));
  }

  // The members gathered at a level, for its container. A few are copied
  // into a vector of their size and the level keeps its buffer for the
  // next container; many (a manifest's file list) take the buffer itself,
  // so that they are never held twice, and the level grows a new one.
  template <class Members>
  static Members taken(Members& gathered) {
    constexpr std::size_t MANY = 1024;
    Members members;
    if (gathered.size() >= MANY) {
      members.swap(gathered);
      return members;
    }
    members.reserve(gathered.size());
    std::move(gathered.begin(), gathered.end(), std::back_inserter(members));
    gathered.clear();
    return members;
  }

  std::vector<Level> levels_;  // one per open array or object, outermost first; kept when they close
  std::size_t depth_ = 0;      // how many are open
  int skipped_ = 0;            // levels open below the deepest kept one
};

// Prints compact JSON text into a buffer that is handed on whenever it
// fills, so that a big document is never held twice.
class Printer {
public:
  explicit Printer(const Json::Output& out) : out_(out) { buffer_.reserve(CHUNK); }

  void value(const Dynamic& v) {
    switch (v.kind()) {
      case Dynamic::Kind::Null:
      case Dynamic::Kind::Function: return put("null");
      case Dynamic::Kind::Bool: return put(v.asBool() ? "true" : "false");
      case Dynamic::Kind::Int: return integer(v.asInt());
      case Dynamic::Kind::Float: return number(v.asFloat());
      case Dynamic::Kind::String: return text(v.asString());
      case Dynamic::Kind::Array: {
        put('[');
        bool first = true;
        for (auto& e : *v.asArray()) {
          if (!first) put(',');
          first = false;
          value(e);
        }
        return put(']');
      }
      case Dynamic::Kind::Object: return object(v.asObject()->entries());
      case Dynamic::Kind::Instance: {
        // Class instances print their reachable fields, like anonymous
        // objects (a name given twice keeps its first place and last value).
        AnonObject fields;
        for (auto& n : Reflect::fields(v)) fields.set(n, Reflect::field(v, n));
        return object(fields.entries());
      }
    }
  }

  void object(const std::vector<AnonObject::Field>& fields) {
    put('{');
    bool first = true;
    for (auto& [k, e] : fields) {
      if (!first) put(',');
      first = false;
      text(k);
      put(':');
      value(e);
    }
    put('}');
  }

  void finish() {
    if (!buffer_.empty()) out_(buffer_);
    buffer_.clear();
  }

private:
  static constexpr std::size_t CHUNK = 64 * 1024;

  void put(char c) {
    buffer_.push_back(c);
    if (buffer_.size() >= CHUNK) flush();
  }
  void put(std::string_view s) {
    buffer_.append(s);
    if (buffer_.size() >= CHUNK) flush();
  }
  void flush() {
    out_(buffer_);
    buffer_.clear();
  }

  void integer(std::int64_t i) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
    put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  void number(double d) {
    if (!std::isfinite(d)) return put("null");
    // Whole numbers print without a fraction, as the language prints them.
    if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0) return integer(static_cast<std::int64_t>(d));
    // The library's shortest form that reads back as the same number.
    put(json(d).dump());
  }
  // A text in quotes, escaped as the library escapes it: the quote, the
  // backslash and control characters; UTF-8 as it is. A text that is not
  // UTF-8 goes through the library itself, which stands in for its bad bytes.
  void text(std::string_view s) {
    const std::size_t asIs = plainAscii(s);
    if (asIs < s.size() && !isUtf8(s.substr(asIs)))
      return put(json(std::string(s)).dump(-1, ' ', false, json::error_handler_t::replace));
    put('"');
    std::size_t run = 0;  // where the characters not yet put begin
    for (std::size_t i = asIs; i < s.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      put(s.substr(run, i - run));
      run = i + 1;
      switch (c) {
        case '"': put("\\\""); break;
        case '\\': put("\\\\"); break;
        case '\b': put("\\b"); break;
        case '\f': put("\\f"); break;
        case '\n': put("\\n"); break;
        case '\r': put("\\r"); break;
        case '\t': put("\\t"); break;
        default: {
          static const char hex[] = "0123456789abcdef";
          const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
          put(std::string_view(escaped, sizeof escaped));
        }
      }
    }
    put(s.substr(run));
    put('"');
  }

  const Json::Output& out_;
  std::string buffer_;
};

// Passed over at the start of a text, as editors on Windows may write it.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The pieces of a text as one stream of characters for the reader, which
// takes a NUL for the end. It notes where the first NUL byte is.
class PieceStream {
public:
  using Ch = char;

  PieceStream(const Json::Input& next, std::size_t& firstNul) : next_(next), firstNul_(firstNul) {
    load();
    // Pieces shorter than the mark are joined until it can be told.
    while (!ended_ && static_cast<std::size_t>(end_ - at_) < BYTE_ORDER_MARK.size()) {
      std::string joined(at_, end_);
      load();
      joined.append(at_, end_);
      head_ = std::move(joined);
      at_ = head_.data();
      end_ = at_ + head_.size();
    }
    if (std::string_view(at_, static_cast<std::size_t>(end_ - at_)).starts_with(BYTE_ORDER_MARK))
      at_ += BYTE_ORDER_MARK.size();
    if (at_ == end_) load();
  }

  Ch Peek() const { return at_ != end_ ? *at_ : '\0'; }
  Ch Take() {
    if (at_ == end_) return '\0';
    Ch c = *at_++;
    if (at_ == end_) load();
    return c;
  }
  std::size_t Tell() const { return offset_ - static_cast<std::size_t>(end_ - at_); }
  // Read only.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 0; }

private:
  void load() {
    if (ended_) return;
    std::string_view piece = next_();
    if (piece.empty()) {
      at_ = end_ = nullptr;
      ended_ = true;
      return;
    }
    if (firstNul_ == std::string_view::npos)
      if (auto nul = piece.find('\0'); nul != std::string_view::npos) firstNul_ = offset_ + nul;
    offset_ += piece.size();
    at_ = piece.data();
    end_ = at_ + piece.size();
  }

  const Json::Input& next_;
  std::size_t& firstNul_;
  std::string head_;  // the first pieces joined, when they were shorter than the mark
  std::size_t offset_ = 0;  // of the end of the loaded piece
  bool ended_ = false;      // the source gave its last piece
  const char* at_ = nullptr;
  const char* end_ = nullptr;
};

// Strict JSON, with a stack of the reader's own rather than the machine's;
// numbers and texts are read and checked as they arrive.
constexpr unsigned READ_FLAGS = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

// Runs the reader over `in` into values.
Dynamic read(PieceStream& in, const std::size_t& firstNul) {
  ValueReader values;
  rapidjson::Reader reader;
  rapidjson::ParseResult ok = reader.Parse<READ_FLAGS>(in, values);
  // The reader takes a NUL byte outside a string for the end of the text.
  // Anywhere else it is an error already; here it is something after the
  // value that is not white space.
  if (ok && firstNul != std::string_view::npos)
    throw Thrown("Invalid JSON: parse error at byte " + std::to_string(firstNul + 1) +
                 ": only white space may follow the value");
  if (!ok)
    throw Thrown("Invalid JSON: parse error at byte " + std::to_string(ok.Offset() + 1) + ": " +
                 (values.notUtf8 ? "a text that is not UTF-8" : rapidjson::GetParseError_En(ok.Code())));
  if (values.tooDeep) throw Thrown("Invalid JSON: nested deeper than " + std::to_string(Json::MAX_DEPTH) + " levels");
  return std::move(values.result);
}

}  // namespace

Dynamic Json::parse(std::string_view text) {
  std::size_t firstNul = std::string_view::npos;
  bool given = false;
  const Input whole = [&] { return std::exchange(given, true) ? std::string_view() : text; };
  PieceStream in(whole, firstNul);
  return read(in, firstNul);
}

Dynamic Json::parse(const Input& next) {
  std::size_t firstNul = std::string_view::npos;
  PieceStream in(next, firstNul);
  return read(in, firstNul);
}

void Json::stringify(const Dynamic& value, const Output& out) {
  Printer printer(out);
  printer.value(value);
  printer.finish();
}

std::string Json::stringify(const Dynamic& value) {
  std::string text;
  stringify(value, [&text](std::string_view piece) { text.append(piece); });
  return text;
}

}  // namespace runtime
