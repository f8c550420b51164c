#include "PushPreview/NotificationPayload.h"

#include <string>

namespace nivora::preview {

std::optional<platform::URL> pictureAddress(const platform::json::Json& userInfo) {
  if (!userInfo.is_object()) return std::nullopt;
  const auto image = userInfo.find("image");
  if (image == userInfo.end() || !image->is_string()) return std::nullopt;
  return platform::URL::parse(image->get<std::string>());
}

}  // namespace nivora::preview
