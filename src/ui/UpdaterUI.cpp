/*
 * Shows game-update progress and sizes the main window to the screen. The constructor measures the
 * screen, picks one scale factor and adds itself to the container. It stacks the bar under the
 * picture and the texts over it, then scales the whole view and sizes and centres the window.
 * Last, it paints once and starts the update engine, which reports back through updateProgress and
 * completeUpdate. Every position is in the picture's own 1412 by 835 pixels, before scaling.
 */
#include "ui/UpdaterUI.h"

#include <cmath>

#include "feathers/controls/HProgressBar.h"
#include "feathers/graphics/FillStyle.h"
#include "feathers/skins/RectangleSkin.h"
#include "openfl/Lib.h"
#include "openfl/display/Sprite.h"
#include "openfl/display/Stage.h"
#include "openfl/display/Window.h"
#include "openfl/system/Capabilities.h"
#include "openfl/text/Font.h"
#include "openfl/text/TextFormat.h"
#include "runtime/Reflect.h"
#include "runtime/Std.h"
#include "runtime/Thrown.h"
#include "ui/ElectrolizeFont.h"
#include "ui/LoadingScreen.h"
#include "ui/OpenSansFont.h"
#include "update/Updater.h"

namespace ui {

using openfl::geom::Point;
using openfl::text::TextField;
using openfl::text::TextFormat;
using openfl::text::TextFormatAlign;

namespace {
// The picture's size, which the window takes once scaled, and the 16:9 resolution the layout is
// scaled against.
constexpr double PICTURE_WIDTH = 1412, PICTURE_HEIGHT = 835;
constexpr double TARGET_WIDTH = 1920, TARGET_HEIGHT = 1080;

// Fit by height, unless the screen is narrower than the 16:9 target: then
// fit by width, so that the window never comes out wider than the screen.
double scaleFactorFor(double cx, double cy, double tx, double ty) {
  // A 1280 by 1024 screen is narrower than 16:9, so the factor is 1280 / 1920 ≈ 0.667. A 2560 by
  // 1440 screen gives 1440 / 1080 ≈ 1.333. A height of 0 or less skips the width test and yields
  // cy / ty.
  if (cy > 0 && cx / cy < tx / ty) return cx / tx;
  return cy / ty;
}
}  // namespace

void UpdaterUI::__construct(const std::shared_ptr<openfl::display::Sprite>& container) {
  // Created by name, the container may be null or no sprite at all.
  if (!container) throw runtime::Thrown(NO_CONTAINER);
  // These points are set before the base constructor and _populateScaleFactor, which reads two of
  // them.
  _windowSize = std::make_shared<Point>(PICTURE_WIDTH, PICTURE_HEIGHT);
  double screenX = openfl::system::Capabilities::get_screenResolutionX();
  double screenY = openfl::system::Capabilities::get_screenResolutionY();
  _currentResolution = std::make_shared<Point>(screenX, screenY);
  _targetResolution = std::make_shared<Point>(TARGET_WIDTH, TARGET_HEIGHT);
  MinimalWindow::__construct();
  _populateScaleFactor();
  auto self = std::static_pointer_cast<UpdaterUI>(shared_from_this());
  container->addChild(self);

  // Added before the picture, so the picture is drawn on top and the bar shows only where the
  // picture lets it through.
  _progressBar = feathers::controls::HProgressBar::__new(0.0, 0.0, 100.0);
  _progressBar->set_width(1098);
  _progressBar->set_height(44);
  _progressBar->set_x(154);
  _progressBar->set_y(746);
  _progressBar->set_backgroundSkin(nullptr);
  _progressBar->set_fillSkin(
      feathers::skins::RectangleSkin::__new(feathers::graphics::FillStyle::SolidColor(0x00CC33), std::nullopt));
  addChild(_progressBar);

  auto picture = LoadingScreen::__new(0, 0, true);
  _loadingScreenBitmap = openfl::display::Bitmap::__new(picture, std::nullopt, true);
  addChild(_loadingScreenBitmap);

  auto electrolize = ElectrolizeFont::__new();
  openfl::text::Font::registerFont(electrolize);
  _percentageText = TextField::__new();
  auto percentFormat = std::make_shared<TextFormat>(electrolize->fontName, 20.0, 0xFFFFFFu);
  percentFormat->align = TextFormatAlign::RIGHT;
  _percentageText->set_defaultTextFormat(percentFormat);
  // Starts at "100" and is right-aligned in 48 pixels, so the number's right edge stays at 727
  // whatever its width. The "%" sign follows at 725.
  _percentageText->set_text("100");
  _percentageText->set_y(754);
  _percentageText->set_x(679);
  _percentageText->set_width(48);
  _percentageText->set_height(32);
  _percentageText->selectable = false;
  addChild(_percentageText);

  auto percentSign = TextField::__new();
  // Shares the readout's format, so the sign uses the same font, size and colour.
  percentSign->set_defaultTextFormat(_percentageText->get_defaultTextFormat());
  percentSign->set_text("%");
  percentSign->set_y(754);
  percentSign->set_x(725);
  percentSign->set_width(22);
  percentSign->set_height(32);
  percentSign->selectable = false;
  addChild(percentSign);

  auto openSans = OpenSansFont::__new();
  openfl::text::Font::registerFont(openSans);
  _updatingText = TextField::__new();
  auto statusFormat = std::make_shared<TextFormat>(openSans->fontName, 22.0, 0xFFFFFFu);
  statusFormat->align = TextFormatAlign::CENTER;
  _updatingText->set_defaultTextFormat(statusFormat);
  _updatingText->set_x(404);
  _updatingText->set_y(226);
  _updatingText->set_width(594);
  _updatingText->set_height(38);
  _updatingText->set_text(INITIAL_STATUS);
  _updatingText->selectable = false;
  addChild(_updatingText);

  set_scaleY(_scaleFactor);
  set_scaleX(_scaleFactor);
  // The window size follows the same factor. At 0.667 the 1412 by 835 picture becomes about 941.3
  // by 556.7, truncated to 941 by 556.
  _windowSize->x *= _scaleFactor;
  _windowSize->y *= _scaleFactor;

  auto window = openfl::Lib::current->get_stage()->get_window();
  window->set_width(static_cast<int>(std::trunc(_windowSize->x)));
  window->set_height(static_cast<int>(std::trunc(_windowSize->y)));
  // Centred on the screen: for 1280 by 1024, x is 640 - 941 / 2 = 169.5, truncated to 169, and y
  // is 512 - 556 / 2 = 234.
  window->set_x(static_cast<int>(std::trunc(_currentResolution->x * 0.5 - window->get_width() * 0.5)));
  window->set_y(static_cast<int>(std::trunc(_currentResolution->y * 0.5 - window->get_height() * 0.5)));

  // On screen before the engine's first steps, which run before the loop
  // turns again and can be long (the existence test of every game file).
  window->__drawNow();
  // Hands this view to the update engine as the last step, after every field the callbacks touch
  // has been set.
  update::Updater::load(self);
}

void UpdaterUI::_populateScaleFactor() {
  _scaleFactor = scaleFactorFor(_currentResolution->x, _currentResolution->y, _targetResolution->x,
                                _targetResolution->y);
}

std::string UpdaterUI::__percentText(double percent) {
  std::string text = runtime::Std::string(percent);
  // 42 gives "42.0" and 42.5 stays "42.5". 100 stays "100", although its remainder is also 0.
  if (std::fmod(percent, 1.0) == 0 && percent != 100) text += ".0";
  return text;
}

void UpdaterUI::updateProgress(const std::string& text, double percent) {
  _updatingText->set_text(text);
  // The same percent goes to the bar and, through __percentText, to the readout.
  _progressBar->set_value(percent);
  _percentageText->set_text(__percentText(percent));
}

void UpdaterUI::completeUpdate() {
  _progressBar->set_value(100);
  _percentageText->set_text(runtime::Std::string(_progressBar->get_value()));
  _updatingText->set_text(COMPLETED_STATUS);
}

void UpdaterUI::__register() {
  using runtime::Array;
  using runtime::Dynamic;
  // Registered with ui.MinimalWindow as its base, so reflective code sees UpdaterUI as a subclass
  // of it. The constructor takes argument 0 as the container sprite.
  runtime::ClassBuilder<UpdaterUI>("ui.UpdaterUI", runtime::requireClass("ui.MinimalWindow"))
      .var("_loadingScreenBitmap", &UpdaterUI::_loadingScreenBitmap)
      .var("_targetResolution", &UpdaterUI::_targetResolution)
      .var("_currentResolution", &UpdaterUI::_currentResolution)
      .var("_scaleFactor", &UpdaterUI::_scaleFactor)
      .var("_windowSize", &UpdaterUI::_windowSize)
      .var("_progressBar", &UpdaterUI::_progressBar)
      .var("_percentageText", &UpdaterUI::_percentageText)
      .var("_updatingText", &UpdaterUI::_updatingText)
      .method("_populateScaleFactor", 0,
              [](UpdaterUI& v, const Array&) {
                v._populateScaleFactor();
                return Dynamic();
              })
      .method("updateProgress", 2,
              [](UpdaterUI& v, const Array& a) {
                v.updateProgress(runtime::Std::string(runtime::arg(a, 0)), runtime::arg(a, 1).asFloat());
                return Dynamic();
              })
      .method("completeUpdate", 0,
              [](UpdaterUI& v, const Array&) {
                v.completeUpdate();
                return Dynamic();
              })
      .constructor([](const Array& a) {
        return Dynamic(UpdaterUI::__new(runtime::arg(a, 0).as<openfl::display::Sprite>()));
      });
}

}  // namespace ui
