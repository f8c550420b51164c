#pragma once
// Home-screen widget sizes, in points, of the phones the host can pretend to be. The device is
// named on the command line (--device); the default is "iphone-15".
//
//   device        screen (points)  small      medium
//   iphone-15     393 x 852        158 x 158  338 x 158   (also 14, 14 Pro, 13, 12)
//   iphone-15-plus 430 x 932       170 x 170  364 x 170   (also 14 Plus, Pro Max models)
//   iphone-13-mini 375 x 812       155 x 155  329 x 155   (also 12 mini, 11 Pro, X, XS)
//   iphone-se     375 x 667        148 x 148  321 x 148   (2nd and 3rd generation, 8)

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Environment.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

inline constexpr std::string_view kDefaultWidgetDevice = "iphone-15";

// The family's size on the named device; none for an unknown device or a family other than
// small and medium.
std::optional<Size> widgetSize(std::string_view device, WidgetFamily family);

// The width of the device's screen in points (Live Activities are sized from it); none for an
// unknown device.
std::optional<double> screenWidth(std::string_view device);

// The device names widgetSize knows, in the order of the table above.
std::vector<std::string> widgetDeviceNames();

}  // namespace platform::ui
