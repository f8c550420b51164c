#pragma once
// Small fixtures for the toolkit's tests: a view with a fixed intrinsic size, and a window of a
// named device whose layout log is captured.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/internal/LayoutEngine.h"

namespace platform::uikit_internal {

class SizedView : public UIView {
 public:
  explicit SizedView(CGSize size) : size_(size) {}
  CGSize intrinsicContentSize() override { return size_; }
  void setSize(CGSize size) {
    size_ = size;
    invalidateIntrinsicContentSize();
  }

 private:
  CGSize size_;
};

// Selects the device, makes a window of its screen and collects the engine's log lines.
struct TestScreen {
  explicit TestScreen(const std::string& device = "iphone-15") {
    UIScreen::select(device);
    LayoutEngine::main().setLogSink([this](const std::string& line) { log.push_back(line); });
    LayoutEngine::main().takeConflicts();
    window = UIView::make<UIWindow>();
  }
  ~TestScreen() {
    LayoutEngine::main().setLogSink(nullptr);
    UIScreen::select("iphone-15");
  }
  TestScreen(const TestScreen&) = delete;
  TestScreen& operator=(const TestScreen&) = delete;

  // A frame in window coordinates after layout.
  CGRect frameOf(UIView& view) {
    window->layoutIfNeeded();
    return view.convertTo(view.bounds(), nullptr);
  }

  std::shared_ptr<UIWindow> window;
  std::vector<std::string> log;
};

inline void expectRect(const CGRect& actual, const CGRect& expected, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.x, expected.x, 0.01);
  EXPECT_NEAR(actual.y, expected.y, 0.01);
  EXPECT_NEAR(actual.width, expected.width, 0.01);
  EXPECT_NEAR(actual.height, expected.height, 0.01);
}

template <typename T = UIView, typename... Args>
std::shared_ptr<T> autoLayoutView(UIView& parent, Args&&... args) {
  auto view = UIView::make<T>(std::forward<Args>(args)...);
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  parent.addSubview(view);
  return view;
}

}  // namespace platform::uikit_internal
