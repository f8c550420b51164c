#pragma once
// The screen and device the toolkit pretends to run on, chosen by name (a host's --device) from
// the device catalogue (platform/foundation/DeviceCatalogue.h): its screen, scale, interface
// idiom and the window's safe area. Main thread only (select() before any view is made).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/DeviceCatalogue.h"
#include "platform/uikit/CoreGraphics.h"

namespace platform {

using UIUserInterfaceIdiom = DeviceIdiom;

struct DeviceScreen {
  std::string name;
  CGSize size;
  double scale = 1;
  UIUserInterfaceIdiom idiom = UIUserInterfaceIdiom::phone;
  UIEdgeInsets safeArea;
};

// The screen of a named device; none for an unknown name.
std::optional<DeviceScreen> deviceScreen(std::string_view name);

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
