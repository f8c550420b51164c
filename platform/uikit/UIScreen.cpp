#include "platform/uikit/UIScreen.h"

#include <array>

namespace platform {
namespace {

struct Row {
  std::string_view name;
  double width, height, scale;
  UIUserInterfaceIdiom idiom;
  double top, bottom;
};

constexpr std::array<Row, 7> kRows{{
    {"iphone-15", 393, 852, 3, UIUserInterfaceIdiom::phone, 59, 34},
    {"iphone-15-plus", 430, 932, 3, UIUserInterfaceIdiom::phone, 59, 34},
    {"iphone-13-mini", 375, 812, 3, UIUserInterfaceIdiom::phone, 50, 34},
    {"iphone-se", 375, 667, 2, UIUserInterfaceIdiom::phone, 20, 0},
    {"ipad-mini", 744, 1133, 2, UIUserInterfaceIdiom::pad, 24, 20},
    {"ipad-air", 820, 1180, 2, UIUserInterfaceIdiom::pad, 24, 20},
    {"ipad-pro-13", 1024, 1366, 2, UIUserInterfaceIdiom::pad, 24, 20},
}};

}  // namespace

std::optional<DeviceScreen> deviceScreen(std::string_view name) {
  for (const auto& r : kRows) {
    if (r.name == name) {
      return DeviceScreen{std::string(r.name),
                          {r.width, r.height},
                          r.scale,
                          r.idiom,
                          UIEdgeInsets{r.top, 0, r.bottom, 0}};
    }
  }
  return std::nullopt;
}

std::vector<std::string> deviceScreenNames() {
  std::vector<std::string> names;
  for (const auto& r : kRows) names.emplace_back(r.name);
  return names;
}

UIScreen::UIScreen() : device_(*deviceScreen(kDefaultScreenDevice)) {}

UIScreen& UIScreen::main() {
  static UIScreen screen;
  return screen;
}

bool UIScreen::select(std::string_view deviceName) {
  auto device = deviceScreen(deviceName);
  if (!device) return false;
  main().device_ = *device;
  return true;
}

UIDevice& UIDevice::current() {
  static UIDevice device;
  return device;
}

UIUserInterfaceIdiom UIDevice::userInterfaceIdiom() const {
  return UIScreen::main().device().idiom;
}

}  // namespace platform
