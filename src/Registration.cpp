#include "Registration.h"

#include "ManifestResources.h"
#include "__ASSET__manifest_default_json.h"
#include "core/Config.h"
#include "hxZip/events/ZipEvent.h"
#include "hxZip/events/ZipProgressEvent.h"
#include "hxZip/zip/ZipFile.h"
#include "hxZip/zip/ZipLoader.h"
#include "hxZip/zip/ZipObject.h"
#include "kit/KitRegistration.h"
#include "runtime/Registration.h"
#include "ui/ElectrolizeFont.h"
#include "ui/GamePage.h"
#include "ui/LoadingScreen.h"
#include "ui/MainPanel.h"
#include "ui/MinimalWindow.h"
#include "ui/OpenSansFont.h"
#include "ui/PatcherUI.h"
#include "ui/SidePanel.h"
#include "ui/TopPanel.h"
#include "ui/Window.h"
#include "ui/WindowBar.h"
#include "update/Version.h"

namespace program {

void registerAllClasses() {
  runtime::registerRuntimeClasses();
  kit::registerKitClasses();
  core::Config::__register();
  ManifestResources::__register();
  __ASSET__manifest_default_json::__register();
  update::Version::__register();
  hxZip::zip::ZipObject::__register();
  hxZip::events::ZipEvent::__register();
  hxZip::events::ZipProgressEvent::__register();
  hxZip::zip::ZipFile::__register();
  hxZip::zip::ZipLoader::__register();
  ui::LoadingScreen::__register();
  ui::OpenSansFont::__register();
  ui::ElectrolizeFont::__register();
  ui::PatcherUI::__register();
  ui::MinimalWindow::__register();
  ui::WindowBar::__register();
  ui::TopPanel::__register();
  ui::SidePanel::__register();
  ui::GamePage::__register();
  ui::MainPanel::__register();
  ui::Window::__register();
}

void runStaticInitialisers() {
  core::Config::__boot();
  __ASSET__manifest_default_json::__boot();
  hxZip::events::ZipEvent::__boot();
  hxZip::events::ZipProgressEvent::__boot();
  ui::LoadingScreen::__boot();
  ui::OpenSansFont::__boot();
  ui::ElectrolizeFont::__boot();
  ui::Window::__boot();
}

}  // namespace program
