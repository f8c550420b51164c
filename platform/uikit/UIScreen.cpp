/*
 * Turns catalogue entries into screens and keeps the one current screen in a function-local
 * static, from which the device idiom is read as well, so that a single select() changes both.
 */
#include "platform/uikit/UIScreen.h"

namespace platform {

std::optional<DeviceScreen> deviceScreen(std::string_view name) {
  const DeviceProfile* device = deviceNamed(name);
  if (device == nullptr) return std::nullopt;
  return DeviceScreen{std::string(device->name),
                      {device->screen.width, device->screen.height},
                      device->scale,
                      device->idiom,
                      UIEdgeInsets{device->safeAreaTop, 0, device->safeAreaBottom, 0}};
}

// kDefaultDevice has to be in the catalogue, since the optional is dereferenced here without a
// test.
UIScreen::UIScreen() : device_(*deviceScreen(kDefaultDevice)) {}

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
