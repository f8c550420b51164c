#pragma once
// The devices the hosts can pretend to be, named on their command lines (--device). One table
// serves every reader: the widget host takes its home-screen widget sizes and screen widths from
// it, the view toolkit its screens, scales, idioms and safe areas. Portrait only; sizes are in
// points.
//
//   name            screen       scale  idiom  safe area  small      medium     (stands for)
//   iphone-15       393 x 852    3      phone  59, 34     158 x 158  338 x 158  14, 14 Pro, 13, 12
//   iphone-15-plus  430 x 932    3      phone  59, 34     170 x 170  364 x 170  14 Plus, Pro Maxes
//   iphone-13-mini  375 x 812    3      phone  50, 34     155 x 155  329 x 155  12 mini, 11 Pro, X
//   iphone-se       375 x 667    2      phone  20, 0      148 x 148  321 x 148  SE 2 and 3, 8
//   ipad-mini       744 x 1133   2      pad    24, 20     -
//   ipad-air        820 x 1180   2      pad    24, 20     -                     iPad 10th gen.
//   ipad-pro-13     1024 x 1366  2      pad    24, 20     -
//
// The widget host draws for the phones only: the tablets have no widget sizes here.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Expected.h"

namespace platform {

enum class DeviceIdiom { phone, pad };

struct PointSize {
  double width = 0;
  double height = 0;
};

struct DeviceProfile {
  struct WidgetSizes {
    PointSize small, medium;
  };

  std::string_view name;
  PointSize screen;
  double scale = 1;
  DeviceIdiom idiom = DeviceIdiom::phone;
  double safeAreaTop = 0, safeAreaBottom = 0;
  // Home-screen widget sizes; none on devices the widget host does not draw for.
  std::optional<WidgetSizes> widgets;
  std::string_view displayName;  // "iPhone 15"
  // The other models of the same screen and widget sizes, which the name stands for (they are
  // not names --device takes).
  std::string_view standsFor;
};

inline constexpr std::string_view kDefaultDevice = "iphone-15";

// Which devices a program takes: every device, or those with home-screen widget sizes.
enum class DeviceSet { all, widgets };

// The table above, in its order.
std::span<const DeviceProfile> deviceCatalogue();

// The named device of the set; none for an unknown name.
const DeviceProfile* deviceNamed(std::string_view name, DeviceSet set = DeviceSet::all);

// The names of the set's devices, in the table's order.
std::vector<std::string> deviceNames(DeviceSet set = DeviceSet::all);

// The device a --device option (or the one named `option`) names, or the reason it is refused:
// "--device: unknown device NAME (known: iphone-15 ...)", listing the set's devices.
Expected<const DeviceProfile*> deviceOption(std::string_view name, DeviceSet set,
                                            std::string_view option = "--device");

}  // namespace platform
