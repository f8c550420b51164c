#pragma once
// The screen and device the toolkit pretends to run on, chosen by name (a host's --device):
//
//   name            screen (points)  scale  idiom  safe area (top, bottom)
//   iphone-15       393 x 852        3      phone  59, 34   (also 14, 14 Pro, 13, 12)
//   iphone-15-plus  430 x 932        3      phone  59, 34   (also 14 Plus, Pro Max models)
//   iphone-13-mini  375 x 812        3      phone  50, 34   (also 12 mini, 11 Pro, X, XS)
//   iphone-se       375 x 667        2      phone  20, 0    (2nd and 3rd generation, 8)
//   ipad-mini       744 x 1133       2      pad    24, 20
//   ipad-air        820 x 1180       2      pad    24, 20   (also iPad 10th generation)
//   ipad-pro-13     1024 x 1366      2      pad    24, 20
//
// Portrait only. The phones are those the widget runner knows, with the same screen widths.
// Main thread only (select() before any view is made).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uikit/CoreGraphics.h"

namespace platform {

enum class UIUserInterfaceIdiom { phone, pad };

struct DeviceScreen {
  std::string name;
  CGSize size;
  double scale = 1;
  UIUserInterfaceIdiom idiom = UIUserInterfaceIdiom::phone;
  UIEdgeInsets safeArea;
};

inline constexpr std::string_view kDefaultScreenDevice = "iphone-15";

// The screen of a named device; none for an unknown name.
std::optional<DeviceScreen> deviceScreen(std::string_view name);
std::vector<std::string> deviceScreenNames();

class UIScreen {
 public:
  static UIScreen& main();
  // Makes the named device the current one; false for an unknown name (nothing changes).
  static bool select(std::string_view deviceName);

  CGRect bounds() const { return {0, 0, device_.size.width, device_.size.height}; }
  double scale() const { return device_.scale; }
  const DeviceScreen& device() const { return device_; }

 private:
  UIScreen();
  DeviceScreen device_;
};

class UIDevice {
 public:
  static UIDevice& current();
  UIUserInterfaceIdiom userInterfaceIdiom() const;
};

}  // namespace platform
