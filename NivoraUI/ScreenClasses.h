#pragma once
// The main screen's size and scale, and three coarse classes of phone screens built on them.
//
// Every value is read on first access and then fixed for the life of the process: a later
// rotation or screen change does not alter it (so the width and height keep the orientation of
// that first read; the long side and the classes do not depend on it). Each value has its own
// once-guard, so first reads from several threads at the same time are safe. A host picks the
// screen (UIScreen::select, its --device) before anything reads these.

#include "platform/uikit/CoreGraphics.h"
#include "platform/uikit/UIScreen.h"

namespace nivora {

// Namespaces, not values: no instances.
struct ScreenSize {
  ScreenSize() = delete;

  static double SCREEN_WIDTH();       // points, of the main screen's bounds
  static double SCREEN_HEIGHT();      // points, of the main screen's bounds
  static double SCREEN_MAX_LENGTH();  // the larger of the two
  static double screenScale();        // device pixels per point
};

struct DeviceTypeFlags {
  bool IS_IPHONE_BROW = false;       // a phone whose long side is at least 812 points
  bool IS_IPHONE_BIG = false;        // a phone whose long side is over 2556 device pixels
  bool IS_IPHONE_6_OR_LESS = false;  // a phone whose long side is under 700 points

  bool operator==(const DeviceTypeFlags&) const = default;
};

struct DeviceType {
  DeviceType() = delete;

  // Each is false on anything but a phone; see DeviceTypeFlags. Reading one reads the long side
  // and the scale through their own guards.
  static bool IS_IPHONE_BROW();
  static bool IS_IPHONE_BIG();
  static bool IS_IPHONE_6_OR_LESS();
};

// The pure rules behind the statics above.
double screenMaxLength(platform::CGSize screen);
DeviceTypeFlags deviceTypeFlags(double screenMaxLength, double screenScale,
                                platform::UIUserInterfaceIdiom idiom);

}  // namespace nivora
