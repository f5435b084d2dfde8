/*
 * Lays out a start page: a play button, a footer label row, an empty second footer row and a
 * version label, all placed from the stage size by _resize, which __construct calls once after
 * adding them. startUpdate adds a progress bar and a label on the play button's row,
 * updateProgress feeds them text and a value, and completeUpdate raises the play button again and
 * can remove them. The bar and the label are both set or both null, and each method that touches
 * them checks first, so calls before startUpdate or after clean-up leave them alone.
 */
#include "ui/GamePage.h"

#include "feathers/graphics/FillStyle.h"
#include "feathers/layout/HorizontalLayout.h"
#include "feathers/skins/RectangleSkin.h"
#include "feathers/text/TextFormat.h"
#include "openfl/Lib.h"
#include "openfl/display/Stage.h"
#include "openfl/text/TextFormat.h"
#include "runtime/BuildSettings.h"
#include "runtime/Reflect.h"
#include "runtime/Std.h"

namespace ui {

using feathers::controls::ButtonState;
using feathers::graphics::FillStyle;
using feathers::skins::RectangleSkin;
using feathers::text::TextFormat;

// This is null when there is no current root display object, so the sizes below fall back to 0 and
// the page lays out as if on a 0 by 0 stage.
static openfl::display::Stage* rootStage() {
  return openfl::Lib::current ? openfl::Lib::current->get_stage().get() : nullptr;
}
static int stageWidth() { return rootStage() ? rootStage()->get_stageWidth() : 0; }
static int stageHeight() { return rootStage() ? rootStage()->get_stageHeight() : 0; }

void GamePage::__construct() {
  Sprite::__construct();

  _playButton = feathers::controls::Button::__new(PLAY);
  _playButton->set_backgroundSkin(RectangleSkin::__new(FillStyle::SolidColor(0x00A02B)));
  _playButton->setSkinForState(ButtonState::HOVER, RectangleSkin::__new(FillStyle::SolidColor(0x00BC33)));
  _playButton->setSkinForState(ButtonState::DOWN, RectangleSkin::__new(FillStyle::SolidColor(0x008A25)));
  _playButton->set_textFormat(std::make_shared<TextFormat>(std::string("_sans"), 20, 0xFFFFFFu, true));
  // As high as the progress bar, which covers the button while it shows.
  _playButton->set_width(150);
  _playButton->set_height(32);
  _playButton->useHandCursor = true;
  addChild(_playButton);

  _footer = feathers::controls::LayoutGroup::__new();
  _footer->set_layout(std::make_shared<feathers::layout::HorizontalLayout>());
  auto footerText = feathers::controls::Label::__new(FOOTER);
  footerText->set_textFormat(std::make_shared<TextFormat>(std::string("_sans"), 12, 0x8B8B8Bu));
  _footer->addChild(footerText);
  addChild(_footer);

  _footerGroup = feathers::controls::LayoutGroup::__new();
  _footerGroup->set_layout(std::make_shared<feathers::layout::HorizontalLayout>());
  addChild(_footerGroup);

  _version = feathers::controls::Label::__new(VERSION_PREFIX + runtime::build::launcherVersion());
  _version->set_textFormat(std::make_shared<TextFormat>(std::string("_sans"), 12, 0x8B8B8Bu));
  addChild(_version);

  // This runs after all four children exist, because _resize reads each of their sizes.
  _resize();
}

void GamePage::startUpdate() {
  // A second start replaces the first display instead of leaving it behind.
  _cleanupProgress();
  // This is the stage width at this moment; later stage changes reach the display only through
  // _resize.
  int W = stageWidth();
  _progressBar = feathers::controls::HProgressBar::__new(0, 0, 100);
  _progressBar->set_x(24);
  _progressBar->set_y(_playButton->get_y());
  _progressBar->set_height(32);
  // A width of W - 248 makes the bar end where the play button ends: with W = 1000 the button
  // spans 626 to 776 and the bar spans 24 to 776.
  _progressBar->set_width(W - 248);
  addChild(_progressBar);

  _progressLabel = feathers::controls::Label::__new(UPDATING);
  _progressLabel->set_x(_progressBar->get_x());
  // Placing the label 36 below a bar that is 32 high leaves a 4-pixel gap.
  _progressLabel->set_y(_progressBar->get_y() + 36);
  _progressLabel->set_textFormat(std::make_shared<TextFormat>(std::string("_sans"), 14, 0xFFFFFFu));
  _progressLabel->get_textFormat()->set_align(openfl::text::TextFormatAlign::CENTER);
  _progressLabel->set_width(_progressBar->get_width());
  addChild(_progressLabel);
}

void GamePage::updateProgress(const std::optional<std::string>& text, double percent) {
  // Without a display started by startUpdate, the call is ignored.
  if (!_progressBar || !_progressLabel) return;
  _progressLabel->set_text(text);
  _progressBar->set_value(percent);
}

void GamePage::completeUpdate(bool cleanup) {
  // Adding the play button again brings it above the bar, so it shows even when the display is
  // kept (cleanup false).
  addChild(_playButton);
  if (cleanup) _cleanupProgress();
}

void GamePage::_cleanupProgress() {
  removeChild(_progressLabel);
  removeChild(_progressBar);
  // These are cleared so updateProgress and _resize skip the removed display and a later
  // startUpdate starts fresh.
  _progressBar = nullptr;
  _progressLabel = nullptr;
}

void GamePage::_resize() {
  int W = stageWidth(), H = stageHeight();
  _playButton->set_x(W - (_playButton->get_width() + 24 + 200));
  // For H = 600 the button's top is 600 - (32 + 48 + 46 + 32) = 442.
  _playButton->set_y(H - (_playButton->get_height() + 48 + 46 + 32));
  // The footer is centred in the width left of the 200-pixel right margin: with W = 1000 and a
  // footer 300 wide, x = 400 - 150 = 250.
  _footer->set_x((W - 200) * 0.5 - _footer->get_width() * 0.5);
  _footer->set_y(H - (_footer->get_height() + 6 + 46 + 32));
  // The second footer row sits 12 above the footer; the version label shares the footer's row and
  // ends 212 from the right edge.
  _footerGroup->set_y(_footer->get_y() - 12);
  _version->set_y(_footer->get_y());
  _version->set_x(W - (_version->get_width() + 12 + 200));
  // A display that shows keeps to the play button's row and the width.
  if (_progressBar && _progressLabel) {
    _progressBar->set_y(_playButton->get_y());
    _progressBar->set_width(W - 248);
    _progressLabel->set_y(_progressBar->get_y() + 36);
    _progressLabel->set_width(_progressBar->get_width());
  }
}

void GamePage::__register() {
  using runtime::Dynamic;
  runtime::ClassBuilder<GamePage>("ui.GamePage", runtime::requireClass("openfl.display.Sprite"))
      .var("_playButton", &GamePage::_playButton)
      .var("_progressBar", &GamePage::_progressBar)
      .var("_progressLabel", &GamePage::_progressLabel)
      .var("_footer", &GamePage::_footer)
      .var("_footerGroup", &GamePage::_footerGroup)
      .var("_version", &GamePage::_version)
      .method("startUpdate", 0,
              [](GamePage& p, const runtime::Array&) {
                p.startUpdate();
                return Dynamic();
              })
      .method("updateProgress", 2,
              [](GamePage& p, const runtime::Array& a) {
                // The first argument becomes the label text through Std::text, and the second
                // becomes the bar's value as a float.
                p.updateProgress(runtime::Std::text(runtime::arg(a, 0)), runtime::arg(a, 1).asFloat());
                return Dynamic();
              })
      .method("completeUpdate", 1,
              [](GamePage& p, const runtime::Array& a) {
                // Left out (null), the clean-up runs.
                p.completeUpdate(runtime::arg(a, 0).isNull() || runtime::arg(a, 0).asBool());
                return Dynamic();
              })
      .method("_cleanupProgress", 0,
              [](GamePage& p, const runtime::Array&) {
                p._cleanupProgress();
                return Dynamic();
              })
      .method("_resize", 0,
              [](GamePage& p, const runtime::Array&) {
                p._resize();
                return Dynamic();
              })
      .constructor([](const runtime::Array&) { return Dynamic(GamePage::__new()); });
}

}  // namespace ui
