/*
 * Registers every class of the program and runs their static initialisers. The process entry calls
 * registerAllClasses before runStaticInitialisers, and both before ApplicationMain.main.
 * Registration follows base classes: the runtime's and the kit's classes come first, because
 * program classes such as Main look up their bases by name.
 */
#include "Registration.h"

#include "ApplicationMain.h"
#include "Main.h"
#include "ManifestResources.h"
#include "__ASSET__manifest_default_json.h"
#include "core/Config.h"
#include "core/Dravok.h"
#include "core/IManifest.h"
#include "core/IPatchFile.h"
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
#include "ui/UpdaterUI.h"
#include "ui/Window.h"
#include "ui/WindowBar.h"
#include "update/Patcher.h"
#include "update/Updater.h"
#include "update/Version.h"

namespace program {

// A class names its base class when it registers, so bases come first.
void registerAllClasses() {
  runtime::registerRuntimeClasses();
  kit::registerKitClasses();
  // Application shell
  ApplicationMain::__register();
  Main::__register();
  // Comes after Main, whose class it requires as its base.
  DocumentClass::__register();
  ManifestResources::__register();
  // Its base, haxe.io.Bytes, is resolved from the classes registered above.
  __ASSET__manifest_default_json::__register();
  core::Config::__register();
  core::Dravok::__register();
  core::IManifest::__register();
  core::IPatchFile::__register();
  // Zip archives
  hxZip::zip::ZipObject::__register();
  hxZip::events::ZipEvent::__register();
  hxZip::events::ZipProgressEvent::__register();
  hxZip::zip::ZipFile::__register();
  hxZip::zip::ZipLoader::__register();
  // Update engine
  update::Version::__register();
  update::Patcher::__register();
  update::Updater::__register();
  // Launcher interface
  ui::LoadingScreen::__register();
  ui::OpenSansFont::__register();
  ui::ElectrolizeFont::__register();
  ui::PatcherUI::__register();
  ui::MinimalWindow::__register();
  ui::UpdaterUI::__register();
  ui::WindowBar::__register();
  ui::TopPanel::__register();
  ui::SidePanel::__register();
  ui::GamePage::__register();
  ui::MainPanel::__register();
  ui::Window::__register();
}

void runStaticInitialisers() {
  // Clears the four command-line values; Main's construction, reached later through
  // ApplicationMain.main, sets them afterwards.
  core::Config::__boot();
  // Sets the resource name that the manifest buffer's constructor reads, so it must run before any
  // such buffer is made.
  __ASSET__manifest_default_json::__boot();
  hxZip::events::ZipEvent::__boot();
  hxZip::events::ZipProgressEvent::__boot();
  update::Patcher::__boot();
  update::Updater::__boot();
  ui::LoadingScreen::__boot();
  ui::OpenSansFont::__boot();
  ui::ElectrolizeFont::__boot();
  ui::Window::__boot();
}

}  // namespace program
