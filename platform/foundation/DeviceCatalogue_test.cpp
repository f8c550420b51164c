#include "platform/foundation/DeviceCatalogue.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

TEST(DeviceCatalogueTest, NamesAreUniqueAndTheDefaultIsADeviceWithWidgets) {
  std::set<std::string_view> names;
  for (const DeviceProfile& device : deviceCatalogue())
    EXPECT_TRUE(names.insert(device.name).second);
  const DeviceProfile* fallback = deviceNamed(kDefaultDevice, DeviceSet::widgets);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback, &deviceCatalogue().front());
}

TEST(DeviceCatalogueTest, WidgetsFitTheScreenOfTheirDevice) {
  for (const DeviceProfile& device : deviceCatalogue()) {
    SCOPED_TRACE(std::string(device.name));
    EXPECT_GT(device.scale, 0);
    EXPECT_LT(device.safeAreaTop + device.safeAreaBottom, device.screen.height);
    if (!device.widgets) continue;
    EXPECT_EQ(device.idiom, DeviceIdiom::phone);
    EXPECT_EQ(device.widgets->small.height, device.widgets->medium.height);
    EXPECT_LT(device.widgets->small.width, device.widgets->medium.width);
    EXPECT_LT(device.widgets->medium.width, device.screen.width);
  }
}

TEST(DeviceCatalogueTest, TheWidgetSetIsTheDevicesWithWidgetSizesInTableOrder) {
  std::vector<std::string> expected;
  for (const DeviceProfile& device : deviceCatalogue())
    if (device.widgets) expected.emplace_back(device.name);
  EXPECT_EQ(deviceNames(DeviceSet::widgets), expected);
  EXPECT_EQ(deviceNames(DeviceSet::all).size(), deviceCatalogue().size());
  EXPECT_NE(deviceNamed("ipad-air"), nullptr);
  EXPECT_EQ(deviceNamed("ipad-air", DeviceSet::widgets), nullptr);
}

TEST(DeviceCatalogueTest, AnUnknownDeviceOptionNamesTheDevicesOfItsSet) {
  struct Case {
    std::string_view name;
    DeviceSet set;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {"iphone-se", DeviceSet::widgets, ""},
      {"ipad-pro-13", DeviceSet::all, ""},
      {"ipad-mini", DeviceSet::widgets,
       "--device: unknown device ipad-mini (known: iphone-15 iphone-15-plus iphone-13-mini "
       "iphone-se)"},
      {"IPHONE-15", DeviceSet::all,
       "--device: unknown device IPHONE-15 (known: iphone-15 iphone-15-plus iphone-13-mini "
       "iphone-se ipad-mini ipad-air ipad-pro-13)"},
      {"", DeviceSet::widgets,
       "--device: unknown device  (known: iphone-15 iphone-15-plus iphone-13-mini iphone-se)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const Expected<const DeviceProfile*> device = deviceOption(c.name, c.set);
    if (c.error.empty()) {
      ASSERT_TRUE(device.ok());
      EXPECT_EQ((*device)->name, c.name);
    } else {
      ASSERT_FALSE(device.ok());
      EXPECT_EQ(device.error(), c.error);
    }
  }
}

}  // namespace
}  // namespace platform
