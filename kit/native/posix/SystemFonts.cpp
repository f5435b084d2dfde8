/*
 * Finds the file of an installed font through fontconfig: the names "_sans", "_serif" and
 * "_typewriter" become its generic families, the pattern takes the configured and default
 * substitutions, and the best match gives a path and a face index within that file.
 */
#include "native/SystemFonts.h"

#include <fontconfig/fontconfig.h>

namespace kit::native {

namespace {

std::string fontconfigName(const std::string& name) {
  if (name == "_sans") return "sans-serif";
  if (name == "_serif") return "serif";
  if (name == "_typewriter") return "monospace";
  return name;
}

}  // namespace

std::optional<SystemFontFile> findSystemFont(const std::string& name) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(fontconfigName(name).c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::optional<SystemFontFile> found;
  FcChar8* file = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    found = SystemFontFile{reinterpret_cast<const char*>(file), 0};
    // A match without FC_INDEX leaves the index at 0, the first face.
    FcPatternGetInteger(match, FC_INDEX, 0, &found->index);
  }
  // FcFontMatch can return null, so only a real match is destroyed.
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace kit::native
