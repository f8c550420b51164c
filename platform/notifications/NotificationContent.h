#pragma once
// The content of a notification: the texts it shows, its category and thread, its badge and sound,
// the payload of the remote notification (`userInfo`, a JSON dictionary: custom keys at its top
// level) and its attachments.
// NotificationContent is what arrived and what is delivered; a service extension edits a
// MutableNotificationContent made by mutableCopy(). Values; safe to share read-only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Expected.h"
#include "platform/foundation/Json.h"
#include "platform/notifications/NotificationAttachment.h"

namespace platform {

class MutableNotificationContent;

// The sound a notification plays: the platform's own ("default") or a sound file of the app named
// `name`. A critical one plays even when the device is muted, at `volume` (0 to 1).
struct NotificationSound {
  std::string name;
  bool critical = false;
  double volume = 1;

  bool operator==(const NotificationSound&) const = default;
};

class NotificationContent {
 public:
  NotificationContent() = default;

  const std::string& title() const { return title_; }
  const std::string& subtitle() const { return subtitle_; }
  const std::string& body() const { return body_; }
  const std::string& categoryIdentifier() const { return categoryIdentifier_; }
  // Notifications of one thread are grouped together; empty: the app's default group.
  const std::string& threadIdentifier() const { return threadIdentifier_; }
  // The number the app's icon shows (0 clears it); none leaves the icon as it is.
  const std::optional<int64_t>& badge() const { return badge_; }
  // None: the notification is silent.
  const std::optional<NotificationSound>& sound() const { return sound_; }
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
  std::string threadIdentifier_;
  std::optional<int64_t> badge_;
  std::optional<NotificationSound> sound_;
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
  void setThreadIdentifier(std::string thread) { threadIdentifier_ = std::move(thread); }
  void setBadge(std::optional<int64_t> badge) { badge_ = badge; }
  void setSound(std::optional<NotificationSound> sound) { sound_ = std::move(sound); }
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
// "url"}…]}, with "threadIdentifier", "badge" and "sound":{"name","critical"[,"volume"]} after
// "categoryIdentifier" only when the content has them (a thread, a badge, a sound; the volume of
// a critical sound), so that a content without them prints as it always has.
json::Json encodeContent(const NotificationContent& content);
// Reads that shape. Every member may be absent (or null): texts are then empty, the payload an
// empty dictionary, and there are no badge, sound or attachments. Fails for a member of another
// type, a badge below 0, a sound without a name or with a volume outside 0 to 1, and an
// attachment whose file does not exist.
Expected<NotificationContent> decodeContent(const json::Json& value);

}  // namespace platform
