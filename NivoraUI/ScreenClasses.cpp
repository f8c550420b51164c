/*
 * Sorts the device into screen classes from its longest side, scale and idiom. deviceTypeFlags is
 * a pure rule that takes numbers; the static accessors feed it the main screen's values and keep
 * the first answer, so selecting another screen later in the same process doesn't change them.
 */
#include "NivoraUI/ScreenClasses.h"

#include <algorithm>

namespace nivora {
namespace {

DeviceTypeFlags currentDeviceTypeFlags() {
  return deviceTypeFlags(ScreenSize::SCREEN_MAX_LENGTH(), ScreenSize::screenScale(),
                         platform::UIDevice::current().userInterfaceIdiom());
}

}  // namespace

// Taking the longer side gives the same class in portrait and landscape.
double screenMaxLength(platform::CGSize screen) { return std::max(screen.width, screen.height); }

DeviceTypeFlags deviceTypeFlags(double screenMaxLength, double screenScale,
                                platform::UIUserInterfaceIdiom idiom) {
  // Anything but a phone gets all flags false, however large its screen.
  if (idiom != platform::UIUserInterfaceIdiom::phone) return {};
  // Big is measured in pixels and is strict: 852 * 3 = 2556 is not big, while 932 * 3 = 2796 is.
  return {
      .IS_IPHONE_BROW = screenMaxLength >= 812,
      .IS_IPHONE_BIG = screenMaxLength * screenScale > 2556,
      .IS_IPHONE_6_OR_LESS = screenMaxLength < 700,
  };
}

// Function-local statics: the language guarantees one thread-safe initialisation each.

double ScreenSize::SCREEN_WIDTH() {
  static const double width = platform::UIScreen::main().bounds().width;
  return width;
}

double ScreenSize::SCREEN_HEIGHT() {
  static const double height = platform::UIScreen::main().bounds().height;
  return height;
}

double ScreenSize::SCREEN_MAX_LENGTH() {
  static const double length = screenMaxLength({SCREEN_WIDTH(), SCREEN_HEIGHT()});
  return length;
}

double ScreenSize::screenScale() {
  static const double scale = platform::UIScreen::main().scale();
  return scale;
}

bool DeviceType::IS_IPHONE_BROW() {
  static const bool brow = currentDeviceTypeFlags().IS_IPHONE_BROW;
  return brow;
}

bool DeviceType::IS_IPHONE_BIG() {
  static const bool big = currentDeviceTypeFlags().IS_IPHONE_BIG;
  return big;
}

bool DeviceType::IS_IPHONE_6_OR_LESS() {
  static const bool small = currentDeviceTypeFlags().IS_IPHONE_6_OR_LESS;
  return small;
}

}  // namespace nivora
