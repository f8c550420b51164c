#include "platform/notifications/NotificationContent.h"

namespace platform {
namespace {

using json::Json;

Json encodeSound(const NotificationSound& sound) {
  Json value = {{"name", sound.name}, {"critical", sound.critical}};
  if (sound.critical) value["volume"] = sound.volume;
  return value;
}

Expected<NotificationSound> decodeSound(const Json& value) {
  json::ObjectReader reader(value, "content.sound");
  NotificationSound sound;
  sound.name = reader.string("name");
  sound.critical = reader.optionalBoolean("critical").value_or(false);
  sound.volume = reader.optionalNumber("volume").value_or(1);
  if (!reader.ok()) return Error{reader.error()};
  if (!(sound.volume >= 0 && sound.volume <= 1))
    return Error{"content.sound.volume: expected a number from 0 to 1"};
  return sound;
}

}  // namespace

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
  Json value = {{"title", content.title()},
                {"subtitle", content.subtitle()},
                {"body", content.body()},
                {"categoryIdentifier", content.categoryIdentifier()}};
  if (!content.threadIdentifier().empty()) value["threadIdentifier"] = content.threadIdentifier();
  if (content.badge()) value["badge"] = *content.badge();
  if (content.sound()) value["sound"] = encodeSound(*content.sound());
  value["userInfo"] = content.userInfo();
  value["attachments"] = std::move(attachments);
  return value;
}

Expected<NotificationContent> decodeContent(const json::Json& value) {
  json::ObjectReader reader(value, "content");
  MutableNotificationContent content;
  content.setTitle(reader.optionalString("title").value_or(""));
  content.setSubtitle(reader.optionalString("subtitle").value_or(""));
  content.setBody(reader.optionalString("body").value_or(""));
  content.setCategoryIdentifier(reader.optionalString("categoryIdentifier").value_or(""));
  content.setThreadIdentifier(reader.optionalString("threadIdentifier").value_or(""));
  content.setBadge(reader.optionalInteger("badge"));
  if (!reader.ok()) return Error{reader.error()};
  if (content.badge() && *content.badge() < 0)
    return Error{"content.badge: expected 0 or more, found " + std::to_string(*content.badge())};

  if (const auto sound = value.find("sound"); sound != value.end() && !sound->is_null()) {
    Expected<NotificationSound> decoded = decodeSound(*sound);
    if (!decoded) return Error{decoded.error()};
    content.setSound(std::move(decoded).value());
  }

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
