#include "platform/notifications/NotificationRequest.h"

namespace platform {

json::Json encodeRequest(const NotificationRequest& request) {
  return {{"identifier", request.identifier()}, {"content", encodeContent(request.content())}};
}

Expected<NotificationRequest> decodeRequest(const json::Json& value) {
  json::ObjectReader reader(value, "request");
  std::string identifier = reader.string("identifier");
  const json::Json* content = reader.member("content");
  if (!reader.ok()) return Error{reader.error()};
  Expected<NotificationContent> decoded = decodeContent(*content);
  if (!decoded) return Error{"request." + decoded.error()};
  return NotificationRequest(std::move(identifier), std::move(decoded).value());
}

}  // namespace platform
