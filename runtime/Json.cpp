#include "runtime/Json.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

namespace runtime {
namespace {

using json = nlohmann::ordered_json;

// Reads the document straight into values, with no tree of the library's
// own in between: a manifest of many entries is read once, not twice.
// Arrays and objects nested deeper than Json::MAX_DEPTH are not taken as
// JSON (a hostile document of hundreds of thousands of levels would make
// every later walk over the value recurse that deep). The text is still read
// to its end, so that text that is not JSON at all says so first.
//
// The members of each open array or object gather in a buffer of its level,
// kept from one container to the next, and move into a container of their
// exact number when it closes: a manifest of 100,000 entries makes 100,000
// small objects, each then allocated once (a big container takes the buffer
// itself instead). Texts are copied out of the lexer's buffer, never moved,
// so that the lexer keeps its buffer for the next.
class ValueReader : public nlohmann::json_sax<json> {
public:
  Dynamic result;
  std::string syntaxError;
  bool tooDeep = false;

  bool null() override { return put(Dynamic()); }
  bool boolean(bool v) override { return put(Dynamic(v)); }
  bool number_integer(number_integer_t v) override { return put(Dynamic::number(static_cast<double>(v))); }
  bool number_unsigned(number_unsigned_t v) override { return put(Dynamic::number(static_cast<double>(v))); }
  // A written "1.0" stays a Float; integral values in range become Int only
  // when they were written as integers.
  bool number_float(number_float_t v, const string_t&) override { return put(Dynamic(v)); }
  bool string(string_t& v) override { return put(Dynamic(std::string(v))); }
  bool binary(binary_t&) override { return put(Dynamic()); }
  bool start_object(std::size_t) override { return open(true); }
  bool key(string_t& k) override {
    if (skipped_ == 0) levels_[depth_ - 1].key.assign(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    syntaxError = e.what();
    return false;
  }

private:
  struct Level {
    bool object = false;
    std::string key;                       // the key being read (objects)
    std::vector<AnonObject::Field> fields;  // the fields read so far (objects)
    Array items;                            // the items read so far (arrays)
  };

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
    bool plain = true;
    for (std::size_t i = 0; i < s.size();) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      if (c < 0x80) {
        plain = plain && c >= 0x20 && c != '"' && c != '\\';
        ++i;
      } else if (std::size_t n = utf8Sequence(s, i)) {
        i += n;
      } else {
        return put(json(std::string(s)).dump(-1, ' ', false, json::error_handler_t::replace));
      }
    }
    put('"');
    if (plain) {
      put(s);
    } else {
      std::size_t run = 0;  // where the characters not yet put begin
      for (std::size_t i = 0; i < s.size(); ++i) {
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
    }
    put('"');
  }

  // The length of the well-formed UTF-8 sequence that begins at s[i] (a
  // byte of 0x80 or more), or 0: no overlong forms, no surrogates, nothing
  // above U+10FFFF.
  static std::size_t utf8Sequence(std::string_view s, std::size_t i) {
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

  const Json::Output& out_;
  std::string buffer_;
};

// The pieces of a text as one run of characters for the library's reader,
// which takes any input iterator. It notes where the first NUL byte is.
class PieceIterator {
public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  PieceIterator() = default;  // the end
  PieceIterator(const Json::Input* next, std::size_t* firstNul) : next_(next), firstNul_(firstNul) { load(); }

  reference operator*() const { return *at_; }
  PieceIterator& operator++() {
    if (++at_ == end_) load();
    return *this;
  }
  PieceIterator operator++(int) {
    PieceIterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const PieceIterator& a, const PieceIterator& b) { return a.at_ == b.at_; }

private:
  void load() {
    std::string_view piece = (*next_)();
    if (piece.empty()) {
      at_ = end_ = nullptr;
      return;
    }
    if (*firstNul_ == std::string_view::npos)
      if (auto nul = piece.find('\0'); nul != std::string_view::npos) *firstNul_ = offset_ + nul;
    offset_ += piece.size();
    at_ = piece.data();
    end_ = at_ + piece.size();
  }

  const Json::Input* next_ = nullptr;
  std::size_t* firstNul_ = nullptr;
  std::size_t offset_ = 0;  // of the end of the loaded piece
  const char* at_ = nullptr;
  const char* end_ = nullptr;
};

// Runs the library's reader over [first, last) into values.
template <class Iterator>
Dynamic read(Iterator first, Iterator last, const std::size_t& firstNul) {
  ValueReader reader;
  bool ok = false;
  try {
    ok = json::sax_parse(std::move(first), std::move(last), &reader);
  } catch (const json::exception& e) {
    throw Thrown(std::string("Invalid JSON: ") + e.what());
  }
  if (!ok) throw Thrown(std::string("Invalid JSON: ") + reader.syntaxError);
  // The library takes a NUL byte outside a string for the end of the text
  // (as a C string would have it). Anywhere else it is an error already;
  // here it is something after the value that is not white space.
  if (firstNul != std::string_view::npos)
    throw Thrown("Invalid JSON: parse error at byte " + std::to_string(firstNul + 1) +
                 ": only white space may follow the value");
  if (reader.tooDeep) throw Thrown("Invalid JSON: nested deeper than " + std::to_string(Json::MAX_DEPTH) + " levels");
  return std::move(reader.result);
}

}  // namespace

Dynamic Json::parse(std::string_view text) { return read(text.begin(), text.end(), text.find('\0')); }

Dynamic Json::parse(const Input& next) {
  std::size_t firstNul = std::string_view::npos;
  PieceIterator first(&next, &firstNul);
  return read(std::move(first), PieceIterator(), firstNul);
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
