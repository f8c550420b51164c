/*
 * Builds a controller's view on the first call to view(), from the interface file or as an empty
 * view of the screen's size. The setters stored by outlet() are looked up by name while the file
 * loads, so they must be declared before that first call. Failures are kept in loadError_, not
 * returned.
 */
#include "platform/uikit/UIViewController.h"

#include "platform/uikit/InterfaceFile.h"
#include "platform/uikit/UIScreen.h"

namespace platform {

UIViewController::UIViewController(std::optional<std::filesystem::path> interfaceFile)
    : interfaceFile_(std::move(interfaceFile)) {}

std::shared_ptr<UIView> UIViewController::view() {
  if (!view_) {
    loadView();
    // An overriding loadView() may set nothing; viewDidLoad() still finds a view.
    if (!view_) view_ = UIView::make<UIView>(UIScreen::main().bounds());
    viewDidLoad();
  }
  return view_;
}

void UIViewController::outlet(const std::string& name, OutletSetter connect) {
  outlets_[name] = std::move(connect);
}

void UIViewController::loadView() {
  if (!interfaceFile_) {
    view_ = UIView::make<UIView>(UIScreen::main().bounds());
    return;
  }
  auto loaded = loadInterfaceFile(*interfaceFile_);
  if (!loaded) {
    loadError_ = loaded.error();
    view_ = UIView::make<UIView>(UIScreen::main().bounds());
    return;
  }
  view_ = loaded->root;
  if (loaded->preferredContentSize) preferredContentSize = *loaded->preferredContentSize;
  for (const auto& [name, id] : loaded->outlets) {
    auto setter = outlets_.find(name);
    auto view = loaded->views.find(id);
    // Unmatched names or ids are skipped without an error.
    if (setter == outlets_.end() || view == loaded->views.end()) continue;
    if (!setter->second(view->second)) {
      loadError_ = "outlet \"" + name + "\" cannot hold the view \"" + id + "\" (" +
                   view->second->className() + ")";
    }
  }
}

}  // namespace platform
