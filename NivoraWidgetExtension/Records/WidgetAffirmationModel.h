#pragma once
// One affirmation as the main app stores it under "affirmationsWidgetData": a JSON array of these
// records, in rotation order.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Json.h"

namespace nivora {

struct WidgetAffirmationModel {
  int64_t id = 0;
  std::string text;                    // shown without its "|" characters
  std::string imageName;               // absolute URL text of the picture
  std::string color;                   // hex colour of the top of the medium widget's gradient
  std::optional<std::string> colorTo;  // hex colour of its bottom; none: "color"
  std::string widgetColor;             // hex colour of the small widget's background

  bool operator==(const WidgetAffirmationModel&) const = default;

  // Every member but "colorTo" is required with its exact JSON type; "colorTo" may be absent or
  // null. Other members are ignored.
  static platform::Expected<WidgetAffirmationModel> decode(const platform::json::Json& value);
  // The same members; "colorTo" only when present.
  platform::json::Json encode() const;
};

}  // namespace nivora
