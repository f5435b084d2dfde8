/*
 * Turns font names and font bytes into cairo font faces backed by FreeType, and lays text out into
 * measured lines. Each face is cached for the life of the process. fontFaceFor tries a font
 * registered from bytes first, then systemFace. systemFace falls back to the embedded face and
 * then to cairo's toy face. layoutText sets the format's face and size on one shared 1x1 measuring
 * context, then splits text at line ends and, with wordWrap, at spaces.
 */
#include "native/Fonts.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>

#include "native/SystemFonts.h"
#include "openfl/text/Font.h"
#include "openfl/text/TextFormat.h"
#include "runtime/Resources.h"

namespace kit::native {

namespace {

// Point size used when the format gives none.
constexpr double kDefaultSize = 12;

// Created once, on first call, and shared by every face loaded here.
FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  return lib;
}

// Faces live as long as the process: text fields name only a handful.
struct Face {
  runtime::BytesPtr bytes;  // keeps memory faces' data alive
  FT_Face ft = nullptr;
  cairo_font_face_t* cairo = nullptr;
};

// The cairo face does not own the FT_Face, so f.ft must outlive it; cache entries are never
// erased, which keeps that true.
cairo_font_face_t* wrap(Face& f) {
  f.cairo = cairo_ft_font_face_create_for_ft_face(f.ft, 0);
  return f.cairo;
}

// Keyed by the Bytes object's address, so equal bytes held in another Bytes object get a face of
// their own; the BytesPtr kept in Face stops the address from being reused.
std::map<const runtime::Bytes*, Face>& memoryFaces() {
  static std::map<const runtime::Bytes*, Face> m;
  return m;
}

std::map<std::string, Face>& systemFaces() {
  static std::map<std::string, Face> m;
  return m;
}

// Declared ahead because embeddedFallback calls it before its definition.
cairo_font_face_t* memoryFace(const runtime::BytesPtr& bytes);

// The Open Sans the launcher embeds; null in a program without it.
cairo_font_face_t* embeddedFallback() {
  static cairo_font_face_t* face = [] {
    auto bytes = runtime::Resources::getBytes("LIME_font_ui_OpenSansFont");
    return bytes ? memoryFace(bytes) : nullptr;
  }();
  return face;
}

// An unknown name is cached with whatever fallback it got, so the font search runs once per name;
// several names may share the embedded face.
cairo_font_face_t* systemFace(const std::string& name) {
  auto& faces = systemFaces();
  if (auto it = faces.find(name); it != faces.end()) return it->second.cairo;
  Face f;
  if (auto file = findSystemFont(name))
    if (FT_New_Face(library(), file->path.c_str(), file->index, &f.ft) != 0) f.ft = nullptr;
  if (f.ft) {
    wrap(f);
  } else if (auto* embedded = embeddedFallback()) {
    // No such font on this system (Wine has no Windows fonts): the font the
    // launcher carries.
    f.cairo = embedded;
  } else {
    // No font file at all: cairo's own toy face still draws something.
    f.cairo = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  }
  return faces.emplace(name, std::move(f)).first->second.cairo;
}

// Returns null when FreeType rejects the bytes; that failure is not cached, so the next call tries
// again.
cairo_font_face_t* memoryFace(const runtime::BytesPtr& bytes) {
  auto& faces = memoryFaces();
  if (auto it = faces.find(bytes.get()); it != faces.end()) return it->second.cairo;
  Face f;
  f.bytes = bytes;
  if (FT_New_Memory_Face(library(), bytes->b.data(), static_cast<FT_Long>(bytes->b.size()), 0, &f.ft) != 0)
    return nullptr;
  wrap(f);
  return faces.emplace(bytes.get(), std::move(f)).first->second.cairo;
}

// The context holds its own reference to the surface, so the 1x1 surface lives on after this
// release.
cairo_t* measuringContext() {
  static cairo_t* cr = [] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* c = cairo_create(s);
    cairo_surface_destroy(s);
    return c;
  }();
  return cr;
}

// The advance counts trailing spaces, which the word wrap below relies on.
double measure(cairo_t* cr, const std::string& s) {
  if (s.empty()) return 0;
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  return e.x_advance;
}

}  // namespace

// Opens a throwaway face only to read its family name and closes it at once.
std::optional<std::string> fontFamilyOfBytes(const runtime::BytesPtr& bytes) {
  if (!bytes || bytes->b.empty()) return std::nullopt;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library(), bytes->b.data(), static_cast<FT_Long>(bytes->b.size()), 0, &face) != 0)
    return std::nullopt;
  std::optional<std::string> family;
  if (face->family_name) family = face->family_name;
  FT_Done_Face(face);
  return family;
}

// A registered font whose bytes fail to load falls through to a system font of the same name.
cairo_font_face_t* fontFaceFor(const std::string& fontName) {
  if (auto font = openfl::text::Font::__find(fontName); font && font->__bytes())
    if (auto* f = memoryFace(font->__bytes())) return f;
  return systemFace(fontName);
}

void selectFont(cairo_t* cr, const openfl::text::TextFormat& format) {
  cairo_set_font_face(cr, fontFaceFor(format.font.value_or("_sans")));
  cairo_set_font_size(cr, format.size.value_or(kDefaultSize));
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  // cairo copies the options, so destroying them next is allowed.
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}

TextLayout layoutText(const openfl::text::TextFormat& format, const std::string& text, bool wordWrap,
                      double wrapWidth) {
  cairo_t* cr = measuringContext();
  selectFont(cr, format);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  TextLayout out;
  out.ascent = fe.ascent;
  // Leading is added to every line, the last included.
  out.lineHeight = fe.ascent + fe.descent + format.leading.value_or(0);

  auto addLine = [&](std::string s) {
    double w = measure(cr, s);
    out.lines.push_back({std::move(s), w});
  };
  std::size_t start = 0;
  // `<=` lets a text ending in a line end produce a final empty line: "a\n" gives "a" and "".
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!wordWrap || measure(cr, paragraph) <= wrapWidth) {
      addLine(paragraph);
    } else {
      // Greedy: as many words as fit; a word wider than the box gets a line alone.
      std::string line;
      std::size_t i = 0;
      while (i < paragraph.size()) {
        std::size_t sp = paragraph.find(' ', i);
        // A word keeps its trailing space. With room for "aa" only, "aa bb" becomes line "aa " and
        // then candidate "aa bb". That candidate is too wide, so "aa" goes out and "bb" starts the
        // next line.
        std::string word = paragraph.substr(i, sp == std::string::npos ? std::string::npos : sp - i + 1);
        i = sp == std::string::npos ? paragraph.size() : sp + 1;
        std::string candidate = line + word;
        std::string trimmed = candidate;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        // The empty-line check puts a first word wider than the box on a line of its own.
        if (!line.empty() && measure(cr, trimmed) > wrapWidth) {
          while (!line.empty() && line.back() == ' ') line.pop_back();
          addLine(line);
          line = word;
        } else {
          line = candidate;
        }
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      addLine(line);
    }
    if (end == std::string::npos) break;
    // "\r\n" is one line end.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  for (auto& l : out.lines) out.textWidth = std::max(out.textWidth, l.width);
  // Empty text still has one empty line, yet its height is 0.
  out.textHeight = text.empty() ? 0 : out.lines.size() * out.lineHeight;
  return out;
}

}  // namespace kit::native
