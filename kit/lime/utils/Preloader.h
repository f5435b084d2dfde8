#pragma once
// The application's asset preloader: loads the queued libraries and reports
// progress and completion.

#include <memory>
#include <string>
#include <vector>

#include "lime/app/Event.h"
#include "lime/utils/AssetLibrary.h"

namespace lime::utils {

class Preloader : public runtime::Object {
public:
  lime::app::Event<void(int, int)> onProgress;
  lime::app::Event<void()> onComplete;

  void addLibrary(const std::shared_ptr<AssetLibrary>& library);
  // A library registered under this name (lime.utils.Assets) is loaded with
  // the others; an unknown name has nothing to load.
  void addLibraryName(const std::string& name);
  // Loads what is queued; a library with nothing to load completes within
  // the call, so with nothing to fetch both events fire before it returns.
  void load();
  bool get_complete() const { return complete_; }

private:
  void libraryProgress(std::size_t index, int loaded, int total);
  void libraryComplete();

  std::vector<std::shared_ptr<AssetLibrary>> libraries_;
  std::vector<std::string> libraryNames_;
  std::vector<std::pair<int, int>> progress_;
  std::size_t pending_ = 0;
  bool loading_ = false, complete_ = false;
};

}  // namespace lime::utils
