// A label keeps the format object it was given; a clone is independent.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "feathers/controls/Label.h"
#include "feathers/text/TextFormat.h"
#include "openfl/text/TextFormat.h"

using feathers::controls::Label;
using feathers::text::TextFormat;

namespace {

// The label must hold the very shared_ptr it was given, so later edits through that pointer reach
// its text field with no second set_textFormat call.
TEST(Label, KeepsItsFormatByReference) {
  testing_support::registerClassesOnce();
  auto label = Label::__new(std::string("Patching Launcher"));
  auto format = std::make_shared<TextFormat>(std::string("_sans"), 14, 0xFFFFFFu);
  label->set_textFormat(format);
  EXPECT_EQ(label->get_textFormat(), format);

  format->set_align(openfl::text::TextFormatAlign::CENTER);
  format->set_size(20);
  // Align and size changed after set_textFormat, yet the colour 0xFFFFFF given at construction and
  // the text given to __new stay as they were.
  const auto& shown = label->__textField()->__format();
  EXPECT_EQ(shown.align, openfl::text::TextFormatAlign::CENTER);
  EXPECT_EQ(shown.size, 20);
  EXPECT_EQ(shown.color, 0xFFFFFFu);
  EXPECT_EQ(label->__textField()->get_text(), "Patching Launcher");
}

TEST(Label, ACloneChangesNothingOfTheOriginal) {
  testing_support::registerClassesOnce();
  auto a = Label::__new(std::string("A"));
  auto b = Label::__new(std::string("B"));
  a->set_textFormat(std::make_shared<TextFormat>(std::string("_sans"), 14, 0xFFFFFFu));
  // clone() gives b a format object of its own, so b's size of 12 must leave both a's format and
  // a's text field at 14.
  b->set_textFormat(a->get_textFormat()->clone());
  b->get_textFormat()->set_size(12);
  EXPECT_EQ(a->get_textFormat()->get_size(), 14);
  EXPECT_EQ(a->__textField()->__format().size, 14);
  EXPECT_EQ(b->__textField()->__format().size, 12);
}

TEST(Label, SizeFollowsTheTextUnlessGiven) {
  testing_support::registerClassesOnce();
  auto label = Label::__new(std::string("x"));
  double narrow = label->get_width();
  // Until a width is set, the width is measured from the text, so a longer string must give a
  // wider label.
  label->set_text(std::string("a much longer line of text"));
  EXPECT_GT(label->get_width(), narrow);
  EXPECT_GT(label->get_height(), 0);

  // An explicit width replaces the measured one and is passed on to the inner text field.
  label->set_width(376);
  EXPECT_EQ(label->get_width(), 376);
  EXPECT_EQ(label->__textField()->get_width(), 376);

  // Wrapping at a given width makes the label taller.
  double oneLine = label->get_height();
  // Wrapping at 40 pixels breaks the long line into several, so the height must pass the one-line
  // height read just before.
  label->set_wordWrap(true);
  label->set_width(40);
  EXPECT_GT(label->get_height(), oneLine);
}

}  // namespace
