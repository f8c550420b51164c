#pragma once
// View controllers: own a view, made on first use by loadView() (from the controller's interface
// file when it has one, else an empty view of the screen's size), followed by viewDidLoad().
// Outlets named in the interface file are connected while the view loads, through the setters
// the controller declares with outlet().
//
// Main thread only.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Expected.h"
#include "platform/uikit/UIView.h"

namespace platform {

class UIViewController : public std::enable_shared_from_this<UIViewController> {
 public:
  // `interfaceFile`: the interface file to load the view from (none: loadView makes a plain view).
  explicit UIViewController(std::optional<std::filesystem::path> interfaceFile = std::nullopt);
  virtual ~UIViewController() = default;
  UIViewController(const UIViewController&) = delete;
  UIViewController& operator=(const UIViewController&) = delete;

  // The view, loaded on first use.
  std::shared_ptr<UIView> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void loadViewIfNeeded() { view(); }
  // Why the interface file could not be loaded, if it could not (the view is then empty).
  const std::optional<std::string>& loadError() const { return loadError_; }

  CGSize preferredContentSize{};

  virtual void loadView();
  virtual void viewDidLoad() {}

  const std::optional<std::filesystem::path>& interfaceFile() const { return interfaceFile_; }

 protected:
  void setView(std::shared_ptr<UIView> view) { view_ = std::move(view); }
  // Declares an outlet the interface file may connect: `connect` receives the view (a view of
  // the wrong class is the controller's to refuse: it answers false).
  using OutletSetter = std::function<bool(const std::shared_ptr<UIView>&)>;
  void outlet(const std::string& name, OutletSetter connect);

 private:
  std::optional<std::filesystem::path> interfaceFile_;
  std::shared_ptr<UIView> view_;
  std::map<std::string, OutletSetter> outlets_;
  std::optional<std::string> loadError_;
};

// The typed setter of an outlet held strongly (`std::shared_ptr<T>`) or weakly
// (`std::weak_ptr<T>`): connects views of class T and refuses others.
template <typename T, typename Holder>
std::function<bool(const std::shared_ptr<UIView>&)> connectTo(Holder& field) {
  return [&field](const std::shared_ptr<UIView>& view) {
    auto typed = std::dynamic_pointer_cast<T>(view);
    if (!typed) return false;
    field = typed;
    return true;
  };
}

}  // namespace platform
