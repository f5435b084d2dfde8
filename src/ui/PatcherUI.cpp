/*
 * Builds the self-update window's content on a given stage and passes progress to its bar. The
 * constructor throws on a null stage, adds this sprite to it, then builds the bar and the two
 * labels. setProgress only forwards to the bar, so it relies on the constructor having run.
 * __register exposes the fields and methods by name.
 */
#include "ui/PatcherUI.h"

#include "feathers/text/TextFormat.h"
#include "openfl/text/TextFormat.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

namespace ui {

void PatcherUI::__construct(const openfl::display::StagePtr& surface) {
  Sprite::__construct();
  if (!surface) throw runtime::Thrown("ui.PatcherUI needs a stage to show on");
  surface->addChild(std::static_pointer_cast<PatcherUI>(shared_from_this()));
  _setupProgressBar();
  _setupLabels();
}

void PatcherUI::setProgress(double value) { _progressBar->set_value(value); }

void PatcherUI::_setupProgressBar() {
  _progressBar = feathers::controls::HProgressBar::__new();
  // 12 + 376 + 12 fills the 400-wide stage. The bar spans y 24 to 40, between the title at y 2 and
  // the status at y 42.
  _progressBar->set_width(376);
  _progressBar->set_height(16);
  _progressBar->set_x(12);
  _progressBar->set_y(24);
  _progressBar->set_value(0);
  // The range is 0 to 100, so setProgress takes a percentage.
  _progressBar->set_maximum(100);
  _progressBar->set_minimum(0);
  addChild(_progressBar);
}

void PatcherUI::_setupLabels() {
  _labelA = feathers::controls::Label::__new(TITLE);
  _labelA->set_textFormat(std::make_shared<feathers::text::TextFormat>(std::string("_sans"), 14, 0xFFFFFFu));
  // The label keeps the very format object, so this centres its text.
  _labelA->get_textFormat()->set_align(openfl::text::TextFormatAlign::CENTER);
  _labelA->set_width(376);
  _labelA->set_x(12);
  _labelA->set_y(2);
  addChild(_labelA);

  _labelB = feathers::controls::Label::__new(STATUS);
  // A clone, so the smaller size set below leaves the title at 14. The status line still keeps the
  // centred alignment.
  _labelB->set_textFormat(_labelA->get_textFormat()->clone());
  _labelB->get_textFormat()->set_size(12);
  _labelB->set_width(376);
  _labelB->set_x(12);
  _labelB->set_y(42);
  addChild(_labelB);
}

void PatcherUI::__register() {
  using runtime::Dynamic;
  runtime::ClassBuilder<PatcherUI>("ui.PatcherUI", runtime::requireClass("openfl.display.Sprite"))
      .var("_progressBar", &PatcherUI::_progressBar)
      .var("_labelA", &PatcherUI::_labelA)
      .var("_labelB", &PatcherUI::_labelB)
      .method("setProgress", 1,
              [](PatcherUI& v, const runtime::Array& a) {
                v.setProgress(runtime::arg(a, 0).asFloat());
                return Dynamic();
              })
      .method("_setupProgressBar", 0,
              [](PatcherUI& v, const runtime::Array&) {
                v._setupProgressBar();
                return Dynamic();
              })
      .method("_setupLabels", 0,
              [](PatcherUI& v, const runtime::Array&) {
                v._setupLabels();
                return Dynamic();
              })
      .constructor([](const runtime::Array& a) {
        return Dynamic(PatcherUI::__new(runtime::arg(a, 0).as<openfl::display::Stage>()));
      });
}

}  // namespace ui
