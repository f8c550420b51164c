#include "platform/ui/DeviceWidgetSizes.h"

#include <array>

namespace platform::ui {
namespace {

struct Row {
  std::string_view device;
  double screenWidth;
  Size small, medium;
};

constexpr std::array<Row, 4> kRows{{
    {"iphone-15", 393, {158, 158}, {338, 158}},
    {"iphone-15-plus", 430, {170, 170}, {364, 170}},
    {"iphone-13-mini", 375, {155, 155}, {329, 155}},
    {"iphone-se", 375, {148, 148}, {321, 148}},
}};

}  // namespace

std::optional<Size> widgetSize(std::string_view device, WidgetFamily family) {
  for (const auto& row : kRows) {
    if (row.device != device) continue;
    if (family == WidgetFamily::systemSmall) return row.small;
    if (family == WidgetFamily::systemMedium) return row.medium;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<double> screenWidth(std::string_view device) {
  for (const auto& row : kRows)
    if (row.device == device) return row.screenWidth;
  return std::nullopt;
}

std::vector<std::string> widgetDeviceNames() {
  std::vector<std::string> names;
  for (const auto& row : kRows) names.emplace_back(row.device);
  return names;
}

}  // namespace platform::ui
