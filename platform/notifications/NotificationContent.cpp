#include "platform/notifications/NotificationContent.h"

namespace platform {

MutableNotificationContent NotificationContent::mutableCopy() const {
  return MutableNotificationContent(*this);
}

void MutableNotificationContent::setUserInfo(json::Json userInfo) {
  userInfo_ = userInfo.is_object() ? std::move(userInfo) : json::Json::object();
}

json::Json encodeContent(const NotificationContent& content) {
  json::Json attachments = json::Json::array();
  for (const NotificationAttachment& attachment : content.attachments())
    attachments.push_back(encodeAttachment(attachment));
  return {{"title", content.title()},       {"subtitle", content.subtitle()},
          {"body", content.body()},         {"categoryIdentifier", content.categoryIdentifier()},
          {"userInfo", content.userInfo()}, {"attachments", std::move(attachments)}};
}

Expected<NotificationContent> decodeContent(const json::Json& value) {
  json::ObjectReader reader(value, "content");
  MutableNotificationContent content;
  content.setTitle(reader.optionalString("title").value_or(""));
  content.setSubtitle(reader.optionalString("subtitle").value_or(""));
  content.setBody(reader.optionalString("body").value_or(""));
  content.setCategoryIdentifier(reader.optionalString("categoryIdentifier").value_or(""));
  if (!reader.ok()) return Error{reader.error()};

  if (const auto userInfo = value.find("userInfo");
      userInfo != value.end() && !userInfo->is_null()) {
    if (!userInfo->is_object())
      return Error{"content.userInfo: expected an object, found " + json::typeName(*userInfo)};
    content.setUserInfo(*userInfo);
  }
  if (const auto list = value.find("attachments"); list != value.end() && !list->is_null()) {
    Expected<std::vector<NotificationAttachment>> attachments =
        json::decodeArray<NotificationAttachment>(*list, decodeAttachment);
    if (!attachments) return Error{"content.attachments: " + attachments.error()};
    content.setAttachments(std::move(attachments).value());
  }
  return NotificationContent(content);
}

}  // namespace platform
