#pragma once
// A notification as the platform hands it to a content extension: the request it was delivered
// for and when it was delivered; and the user's response to one: the notification and the
// identifier of the action picked. Values; safe to share read-only.

#include <string>
#include <string_view>

#include "platform/foundation/Date.h"
#include "platform/notifications/NotificationRequest.h"

namespace platform {

class Notification {
 public:
  Notification(Date date, NotificationRequest request)
      : date_(date), request_(std::move(request)) {}

  Date date() const { return date_; }
  const NotificationRequest& request() const { return request_; }

 private:
  Date date_;
  NotificationRequest request_;
};

// The actions every notification has: opening it with a tap, and dismissing it.
inline constexpr std::string_view UNNotificationDefaultActionIdentifier =
    "com.apple.UNNotificationDefaultActionIdentifier";
inline constexpr std::string_view UNNotificationDismissActionIdentifier =
    "com.apple.UNNotificationDismissActionIdentifier";

class NotificationResponse {
 public:
  NotificationResponse(Notification notification, std::string actionIdentifier)
      : notification_(std::move(notification)), actionIdentifier_(std::move(actionIdentifier)) {}

  const Notification& notification() const { return notification_; }
  // One of the notification category's own actions, or one of the two above.
  const std::string& actionIdentifier() const { return actionIdentifier_; }

 private:
  Notification notification_;
  std::string actionIdentifier_;
};

}  // namespace platform
