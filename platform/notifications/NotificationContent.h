#pragma once
// The content of a notification: the texts it shows, its category, the payload of the remote
// notification (`userInfo`, a JSON dictionary: custom keys at its top level) and its attachments.
// NotificationContent is what arrived and what is delivered; a service extension edits a
// MutableNotificationContent made by mutableCopy(). Values; safe to share read-only.

#include <string>
#include <vector>

#include "platform/foundation/Expected.h"
#include "platform/foundation/Json.h"
#include "platform/notifications/NotificationAttachment.h"

namespace platform {

class MutableNotificationContent;

class NotificationContent {
 public:
  NotificationContent() = default;

  const std::string& title() const { return title_; }
  const std::string& subtitle() const { return subtitle_; }
  const std::string& body() const { return body_; }
  const std::string& categoryIdentifier() const { return categoryIdentifier_; }
  // Always a dictionary (empty when the notification has no payload).
  const json::Json& userInfo() const { return userInfo_; }
  const std::vector<NotificationAttachment>& attachments() const { return attachments_; }

  MutableNotificationContent mutableCopy() const;

  bool operator==(const NotificationContent&) const = default;

 protected:
  std::string title_;
  std::string subtitle_;
  std::string body_;
  std::string categoryIdentifier_;
  json::Json userInfo_ = json::Json::object();
  std::vector<NotificationAttachment> attachments_;
};

class MutableNotificationContent : public NotificationContent {
 public:
  MutableNotificationContent() = default;

  void setTitle(std::string title) { title_ = std::move(title); }
  void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }
  void setBody(std::string body) { body_ = std::move(body); }
  void setCategoryIdentifier(std::string category) { categoryIdentifier_ = std::move(category); }
  // Anything but a dictionary leaves an empty one.
  void setUserInfo(json::Json userInfo);
  void setAttachments(std::vector<NotificationAttachment> attachments) {
    attachments_ = std::move(attachments);
  }

 private:
  friend class NotificationContent;
  explicit MutableNotificationContent(const NotificationContent& content)
      : NotificationContent(content) {}
};

// {"title","subtitle","body","categoryIdentifier","userInfo":{…},"attachments":[{"identifier",
// "url"}…]}.
json::Json encodeContent(const NotificationContent& content);
// Reads that shape. Every member may be absent (or null): texts are then empty, the payload an
// empty dictionary and there are no attachments. Fails for a member of another type and for an
// attachment whose file does not exist.
Expected<NotificationContent> decodeContent(const json::Json& value);

}  // namespace platform
