/*
 * Loads the libraries added directly together with those registered under the queued names. It
 * keeps one loaded/total pair per library and dispatches their sums. It fires onComplete once,
 * when no library is left pending.
 */
#include "lime/utils/Preloader.h"

namespace lime::utils {

void Preloader::addLibrary(const std::shared_ptr<AssetLibrary>& library) {
  if (library) libraries_.push_back(library);
}

void Preloader::addLibraryName(const std::string& name) { libraryNames_.push_back(name); }

void Preloader::load() {
  // Further calls while loading, or after completion, do nothing.
  if (loading_ || complete_) return;
  loading_ = true;
  std::vector<std::shared_ptr<AssetLibrary>> all = libraries_;
  for (auto& n : libraryNames_)
    if (auto lib = Assets::getLibrary(n)) all.push_back(lib);
  // Set up before any load starts, because a library may call back inside its own load call.
  progress_.assign(all.size(), {0, 0});
  pending_ = all.size();
  if (all.empty()) {
    // With nothing queued, progress (0, 0) is reported, then completion, since pending_ is already
    // 0.
    onProgress.dispatch(0, 0);
    libraryComplete();
    return;
  }
  for (std::size_t i = 0; i < all.size(); ++i)
    all[i]->load([this, i](int loaded, int total) { libraryProgress(i, loaded, total); },
                 [this] { if (pending_ > 0) --pending_; libraryComplete(); });
}

void Preloader::libraryProgress(std::size_t index, int loaded, int total) {
  progress_[index] = {loaded, total};
  int l = 0, t = 0;
  // Pairs (2, 4) and (1, 1) dispatch (3, 5).
  for (auto& [a, b] : progress_) {
    l += a;
    t += b;
  }
  onProgress.dispatch(l, t);
}

void Preloader::libraryComplete() {
  if (pending_ > 0 || complete_) return;
  complete_ = true;
  loading_ = false;
  onComplete.dispatch();
}

}  // namespace lime::utils
