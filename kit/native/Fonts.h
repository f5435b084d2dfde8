#pragma once
// Font faces for text fields: fonts registered from bytes (by their family
// name) and the system's fonts (SystemFonts.h; "_sans" is sans-serif), with
// the embedded Open Sans where the system has no such font.
// Text is measured and drawn with cairo over FreeType.

#include <optional>
#include <string>
#include <vector>

#include "runtime/Bytes.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace openfl::text {
class TextFormat;
}

namespace kit::native {

// The family name stored in TrueType/OpenType data; null when FreeType
// cannot read it.
std::optional<std::string> fontFamilyOfBytes(const runtime::BytesPtr& bytes);

// The face for a format's font name (never null: an unknown name falls back
// to the system's best match, then to the embedded Open Sans).
cairo_font_face_t* fontFaceFor(const std::string& fontName);

struct TextLine {
  std::string text;
  double width = 0;
};

struct TextLayout {
  std::vector<TextLine> lines;
  double ascent = 0, lineHeight = 0;
  double textWidth = 0, textHeight = 0;
};

// Breaks the text into lines at line ends and, with wordWrap, at spaces so
// that each fits `wrapWidth`; measures each line in the format's face and size.
TextLayout layoutText(const openfl::text::TextFormat& format, const std::string& text, bool wordWrap,
                      double wrapWidth);

// Sets the cairo context's font to the format's face and size.
void selectFont(cairo_t* cr, const openfl::text::TextFormat& format);

}  // namespace kit::native
