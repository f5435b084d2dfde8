// Registers the classes of the package openfl.text.
#include "KitRegistration.h"
#include "openfl/text/Font.h"
#include "openfl/text/TextField.h"
#include "openfl/text/TextFormat.h"
#include "runtime/Reflect.h"

namespace openfl::text {

using runtime::arg;
using runtime::Array;
using runtime::ClassBuilder;
using runtime::Dynamic;
using runtime::Std;

namespace {
// An unset optional becomes a null Dynamic, so a script reads null for a format field that was
// never given.
template <class T>
Dynamic opt(const std::optional<T>& v) {
  return v ? Dynamic(*v) : Dynamic();
}
// Any value that is not a number, null included, leaves the field unset. Assigning a string to
// size therefore clears it instead of converting it.
std::optional<double> optNum(const Dynamic& v) { return v.isNumber() ? std::optional<double>(v.asFloat()) : std::nullopt; }
// Likewise, only a real bool sets the flag; any other value clears it.
std::optional<bool> optBool(const Dynamic& v) { return v.isBool() ? std::optional<bool>(v.asBool()) : std::nullopt; }
}  // namespace

void __registerPackage() {
  {
    ClassBuilder<TextFormat> b("openfl.text.TextFormat");
    b.var("font", &TextFormat::font);
    b.var("size", [](TextFormat& f) { return opt(f.size); }, [](TextFormat& f, const Dynamic& v) { f.size = optNum(v); });
    // The stored uint32 color is read back as an int.
    b.var("color", [](TextFormat& f) { return f.color ? Dynamic(static_cast<int>(*f.color)) : Dynamic(); },
          [](TextFormat& f, const Dynamic& v) {
            // A non-number clears the color; a number passes through asInt and is cast to uint32.
            f.color = v.isNumber() ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(v.asInt())) : std::nullopt;
          });
    b.var("bold", [](TextFormat& f) { return opt(f.bold); }, [](TextFormat& f, const Dynamic& v) { f.bold = optBool(v); });
    b.var("italic", [](TextFormat& f) { return opt(f.italic); }, [](TextFormat& f, const Dynamic& v) { f.italic = optBool(v); });
    b.var("underline", [](TextFormat& f) { return opt(f.underline); },
          [](TextFormat& f, const Dynamic& v) { f.underline = optBool(v); });
    // font, url, target and align are bound straight to the fields with no conversion.
    b.var("url", &TextFormat::url).var("target", &TextFormat::target).var("align", &TextFormat::align);
    b.var("leftMargin", [](TextFormat& f) { return opt(f.leftMargin); }, [](TextFormat& f, const Dynamic& v) { f.leftMargin = optNum(v); });
    b.var("rightMargin", [](TextFormat& f) { return opt(f.rightMargin); }, [](TextFormat& f, const Dynamic& v) { f.rightMargin = optNum(v); });
    b.var("indent", [](TextFormat& f) { return opt(f.indent); }, [](TextFormat& f, const Dynamic& v) { f.indent = optNum(v); });
    b.var("leading", [](TextFormat& f) { return opt(f.leading); }, [](TextFormat& f, const Dynamic& v) { f.leading = optNum(v); });
    b.method("clone", 0, [](TextFormat& f, const Array&) { return Dynamic(f.clone()); });
    // The argument order is font, size, color, bold, italic, underline, url, target, align, then
    // leftMargin, rightMargin, indent and leading. The last four are assigned after construction
    // because the constructor does not take them.
    b.constructor([](const Array& a) {
      auto color = arg(a, 2);
      auto f = std::make_shared<TextFormat>(
          Std::text(arg(a, 0)), optNum(arg(a, 1)),
          color.isNumber() ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(color.asInt())) : std::nullopt,
          optBool(arg(a, 3)), optBool(arg(a, 4)), optBool(arg(a, 5)), Std::text(arg(a, 6)), Std::text(arg(a, 7)),
          Std::text(arg(a, 8)));
      f->leftMargin = optNum(arg(a, 9));
      f->rightMargin = optNum(arg(a, 10));
      f->indent = optNum(arg(a, 11));
      f->leading = optNum(arg(a, 12));
      return Dynamic(f);
    });
  }
  {
    ClassBuilder<TextField> b("openfl.text.TextField", runtime::requireClass("openfl.display.InteractiveObject"));
    // set_text ignores a value equal to the current text, so assigning the same string does not
    // force a new layout.
    b.property("text", [](TextField& t) { return Dynamic(t.get_text()); },
               [](TextField& t, const Dynamic& v) { t.set_text(Std::string(v)); });
    // The setter merges the given format into the field's own format. It does not replace it, and
    // a null value is ignored.
    b.property("defaultTextFormat", [](TextField& t) { return Dynamic(t.get_defaultTextFormat()); },
               [](TextField& t, const Dynamic& v) { t.set_defaultTextFormat(v.as<TextFormat>()); });
    b.var("selectable", &TextField::selectable);
    b.property("wordWrap", [](TextField& t) { return Dynamic(t.get_wordWrap()); },
               [](TextField& t, const Dynamic& v) { t.set_wordWrap(v.asBool()); });
    // Only "left", "center" and "right" make the layout resize the box; any other string leaves
    // the box as set.
    b.property("autoSize", [](TextField& t) { return Dynamic(t.get_autoSize()); },
               [](TextField& t, const Dynamic& v) { t.set_autoSize(Std::string(v)); });
    // Reading textWidth or textHeight runs the layout when it is stale. With autoSize set, that
    // can also move and resize the box.
    b.property("textWidth", [](TextField& t) { return Dynamic(t.get_textWidth()); });
    b.property("textHeight", [](TextField& t) { return Dynamic(t.get_textHeight()); });
    // The instance comes from TextField::__new, not from make_shared.
    b.constructor([](const Array&) { return Dynamic(TextField::__new()); });
  }
  {
    ClassBuilder<Font> b("openfl.text.Font", runtime::requireClass("lime.text.Font"));
    b.var("fontName", &Font::fontName).var("fontStyle", &Font::fontStyle);
    // A font with the same fontName replaces the one already registered. A null font or one
    // without fontName is ignored.
    b.staticMethod("registerFont", 1, [](const Array& a) {
      Font::registerFont(arg(a, 0).as<Font>());
      return Dynamic();
    });
    // The font starts empty; fontName and fontStyle are filled in when it is loaded from bytes,
    // unless already set.
    b.constructor([](const Array&) { return Dynamic(std::make_shared<Font>()); });
  }
}

}  // namespace openfl::text
