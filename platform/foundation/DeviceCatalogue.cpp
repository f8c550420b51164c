#include "platform/foundation/DeviceCatalogue.h"

#include <array>

namespace platform {
namespace {

using Widgets = DeviceProfile::WidgetSizes;

constexpr std::array<DeviceProfile, 7> kDevices{{
    {"iphone-15",
     {393, 852},
     3,
     DeviceIdiom::phone,
     59,
     34,
     Widgets{{158, 158}, {338, 158}},
     "iPhone 15",
     "iPhone 14, 14 Pro, 13, 12"},
    {"iphone-15-plus",
     {430, 932},
     3,
     DeviceIdiom::phone,
     59,
     34,
     Widgets{{170, 170}, {364, 170}},
     "iPhone 15 Plus",
     "iPhone 14 Plus and the Pro Max models"},
    {"iphone-13-mini",
     {375, 812},
     3,
     DeviceIdiom::phone,
     50,
     34,
     Widgets{{155, 155}, {329, 155}},
     "iPhone 13 mini",
     "iPhone 12 mini, 11 Pro, X, XS"},
    {"iphone-se",
     {375, 667},
     2,
     DeviceIdiom::phone,
     20,
     0,
     Widgets{{148, 148}, {321, 148}},
     "iPhone SE",
     "iPhone SE 2nd and 3rd generation, 8"},
    {"ipad-mini", {744, 1133}, 2, DeviceIdiom::pad, 24, 20, std::nullopt, "iPad mini", ""},
    {"ipad-air",
     {820, 1180},
     2,
     DeviceIdiom::pad,
     24,
     20,
     std::nullopt,
     "iPad Air",
     "iPad 10th generation"},
    {"ipad-pro-13",
     {1024, 1366},
     2,
     DeviceIdiom::pad,
     24,
     20,
     std::nullopt,
     "iPad Pro 13-inch",
     ""},
}};

bool inSet(const DeviceProfile& device, DeviceSet set) {
  return set == DeviceSet::all || device.widgets.has_value();
}

}  // namespace

std::span<const DeviceProfile> deviceCatalogue() { return kDevices; }

const DeviceProfile* deviceNamed(std::string_view name, DeviceSet set) {
  for (const DeviceProfile& device : kDevices)
    if (device.name == name && inSet(device, set)) return &device;
  return nullptr;
}

std::vector<std::string> deviceNames(DeviceSet set) {
  std::vector<std::string> names;
  for (const DeviceProfile& device : kDevices)
    if (inSet(device, set)) names.emplace_back(device.name);
  return names;
}

Expected<const DeviceProfile*> deviceOption(std::string_view name, DeviceSet set,
                                            std::string_view option) {
  if (const DeviceProfile* device = deviceNamed(name, set)) return device;
  std::string reason = std::string(option) + ": unknown device " + std::string(name) + " (known:";
  for (const std::string& known : deviceNames(set)) reason += " " + known;
  return Error{reason + ")"};
}

}  // namespace platform
