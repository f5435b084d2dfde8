// Text fields, formats and fonts from bytes.
#include <gtest/gtest.h>

#include "openfl/text/Font.h"
#include "openfl/text/TextField.h"
#include "runtime/Resources.h"

using namespace openfl::text;

namespace {

// Makes a fresh Font from an embedded resource's bytes; the family is whatever the data names.
std::shared_ptr<Font> embeddedFont(const char* resource) {
  auto f = std::make_shared<Font>();
  f->__fromBytes(runtime::Resources::getBytes(resource));
  return f;
}

TEST(TextFormat, DefaultTextFormatHandsOutACopyAndTakesACopy) {
  auto t = TextField::__new();
  auto f = std::make_shared<TextFormat>(std::string("_sans"), 20.0, 0xFFFFFFu);
  f->align = TextFormatAlign::RIGHT;
  t->set_defaultTextFormat(f);
  f->size = 40;  // the field took a copy
  auto out = t->get_defaultTextFormat();
  EXPECT_EQ(out->size, 20.0);
  EXPECT_EQ(out->align, TextFormatAlign::RIGHT);
  out->size = 50;  // and handed one out
  EXPECT_EQ(t->get_defaultTextFormat()->size, 20.0);
  // Each get hands out a new object, so two calls never return the same pointer.
  EXPECT_NE(t->get_defaultTextFormat(), t->get_defaultTextFormat());

  // A second field set from the first's format gets the same values.
  auto percent = TextField::__new();
  // A copy taken from one field can set another field's format.
  percent->set_defaultTextFormat(t->get_defaultTextFormat());
  // __format() exposes the format the field has resolved, not a copy handed out by
  // get_defaultTextFormat.
  EXPECT_EQ(percent->__format().font, std::optional<std::string>("_sans"));
  EXPECT_EQ(percent->__format().color, std::optional<std::uint32_t>(0xFFFFFF));
}

TEST(TextFormat, UnsetMembersKeepTheFieldsValues) {
  auto t = TextField::__new();
  t->set_defaultTextFormat(std::make_shared<TextFormat>(std::string("_sans"), 20.0, 0x123456u));
  // A default-constructed TextFormat sets no members, so assigning it changes only size and the
  // rest merges from the field.
  auto partial = std::make_shared<TextFormat>();
  partial->size = 30;
  t->set_defaultTextFormat(partial);
  EXPECT_EQ(t->__format().font, std::optional<std::string>("_sans"));
  EXPECT_EQ(t->__format().size, 30.0);
  EXPECT_EQ(t->__format().color, std::optional<std::uint32_t>(0x123456));
  // A clone of the handed-out copy carries the merged size too.
  auto clone = t->get_defaultTextFormat()->clone();
  EXPECT_EQ(clone->size, 30.0);
}

TEST(TextField, KeepsItsBoxAndMeasuresTheText) {
  auto t = TextField::__new();
  t->set_defaultTextFormat(std::make_shared<TextFormat>(std::string("_sans"), 20.0));
  // With no text, both measures are zero.
  EXPECT_DOUBLE_EQ(t->get_textWidth(), 0);
  EXPECT_DOUBLE_EQ(t->get_textHeight(), 0);
  t->set_width(48);
  t->set_height(32);
  t->set_text("100");
  double w1 = t->get_textWidth();
  // The bounds are loose because the font behind "_sans" depends on the system.
  EXPECT_GT(w1, 15);
  EXPECT_LT(w1, 60);
  EXPECT_GT(t->get_textHeight(), 20);
  EXPECT_LT(t->get_textHeight(), 30);
  EXPECT_DOUBLE_EQ(t->get_width(), 48);  // the box is not fitted to the text
  EXPECT_DOUBLE_EQ(t->get_height(), 32);

  t->set_text("100100");
  // Twice the characters gives about twice the width, within one pixel.
  EXPECT_NEAR(t->get_textWidth(), 2 * w1, 1.0);
  auto bigger = std::make_shared<TextFormat>();
  bigger->size = 40;
  // Only size changes, from 20 to 40. Doubling the size of text already 2 * w1 wide gives about 4
  // * w1.
  t->set_defaultTextFormat(bigger);
  EXPECT_NEAR(t->get_textWidth(), 4 * w1, 2.0);

  t->set_scaleX(2);
  // The reported width is the box scaled: 48 * 2 = 96.
  EXPECT_DOUBLE_EQ(t->get_width(), 96);
}

TEST(TextField, LineEndsAndWordWrapAddLines) {
  auto t = TextField::__new();
  t->set_defaultTextFormat(std::make_shared<TextFormat>(std::string("_sans"), 12.0));
  t->set_text("one");
  // The height of one line is the unit the cases below are counted in.
  double line = t->get_textHeight();
  struct Case {
    const char* text;
    bool wrap;
    int lines;
  };
  // "\r\n" counts as one line end and a lone "\r" as another, so the second text has 3 lines.
  // Without wrapping, long text stays on one line.
  const Case cases[] = {
      {"one\ntwo", false, 2},
      {"one\r\ntwo\rthree", false, 3},
      {"a few words that are far too long for a narrow box", false, 1},
      // At least: how many depends on the font "_sans" is on this system.
      {"a few words that are far too long for a narrow box", true, 3},
  };
  // A narrow 100-wide box, so the long text must wrap when wordWrap is on.
  t->set_width(100);
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    t->set_wordWrap(c.wrap);
    t->set_text(c.text);
    if (c.wrap)
      EXPECT_GE(t->get_textHeight(), c.lines * line - 0.01);
    else
      EXPECT_NEAR(t->get_textHeight(), c.lines * line, 0.01);
    if (c.wrap) {
      // Wrapped lines stay 4 inside the 100-wide box, the same 4 that autoSize adds to the text
      // width below.
      EXPECT_LE(t->get_textWidth(), 96);
    }
  }
}

TEST(TextField, AutoSizeFitsTheBoxKeepingTheNamedSide) {
  struct Case {
    const char* mode;
    double expectedX;  // in terms of the new width w: 100 + factor * (old - w)
    double factor;
  };
  // Traced with w = 50: left keeps x at 100, center gives 100 + 0.5 * 250 = 225, and right gives
  // 100 + 250 = 350.
  const Case cases[] = {{"left", 100, 0}, {"center", 100, 0.5}, {"right", 100, 1}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.mode);
    auto t = TextField::__new();
    t->set_defaultTextFormat(std::make_shared<TextFormat>(std::string("_sans"), 12.0));
    t->set_x(100);
    t->set_width(300);
    t->set_text("fit me");
    t->set_autoSize(c.mode);
    double w = t->get_width();
    // Autosize fits the box to the text plus 4 in each direction.
    EXPECT_NEAR(w, t->get_textWidth() + 4, 0.01);
    EXPECT_NEAR(t->get_height(), t->get_textHeight() + 4, 0.01);
    EXPECT_NEAR(t->get_x(), c.expectedX + c.factor * (300 - w), 0.01);
  }
}

TEST(Font, FontsFromBytesTakeTheFamilyStoredInTheData) {
  struct Case {
    const char* resource;
    const char* family;
  };
  const Case cases[] = {{"LIME_font_ui_ElectrolizeFont", "Electrolize"}, {"LIME_font_ui_OpenSansFont", "Open Sans"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.resource);
    auto f = embeddedFont(c.resource);
    EXPECT_EQ(f->fontName, std::optional<std::string>(c.family));
    EXPECT_EQ(f->name, std::optional<std::string>(c.family));
  }
  auto broken = std::make_shared<Font>();
  // Bytes that are no font, and null, both leave fontName unset without throwing.
  broken->__fromBytes(runtime::Bytes::ofString("not a font"));
  EXPECT_EQ(broken->fontName, std::nullopt);
  broken->__fromBytes(nullptr);
  EXPECT_EQ(broken->fontName, std::nullopt);
}

TEST(Font, RegisteredFontsAreFoundByNameAndHeldOnce) {
  auto a = embeddedFont("LIME_font_ui_ElectrolizeFont");
  auto b = embeddedFont("LIME_font_ui_ElectrolizeFont");
  Font::registerFont(a);
  Font::registerFont(b);
  // Registering the same family twice keeps only the later font, so __find returns b and
  // enumeration counts one.
  EXPECT_EQ(Font::__find("Electrolize"), b);
  EXPECT_EQ(Font::__find("Nothing"), nullptr);
  int count = 0;
  for (auto& f : Font::enumerateFonts()) count += f->fontName == std::optional<std::string>("Electrolize");
  EXPECT_EQ(count, 1);

  // A registered font measures differently from the device font.
  auto t1 = TextField::__new(), t2 = TextField::__new();
  t1->set_defaultTextFormat(std::make_shared<TextFormat>(std::string("Electrolize"), 20.0));
  t2->set_defaultTextFormat(std::make_shared<TextFormat>(std::string("_sans"), 20.0));
  t1->set_text("Checking for updates");
  t2->set_text("Checking for updates");
  // Only a difference is asserted, since the device font varies by system.
  EXPECT_NE(t1->get_textWidth(), t2->get_textWidth());
}

}  // namespace
