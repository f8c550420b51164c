#pragma once
// The protocol of a notification content extension's principal class: a view controller (it
// derives from UIViewController as well) that draws the expanded view of a notification. The
// content host (content/NotificationContentHost.h) makes the controller, loads its view and calls
// these on the main thread.

#include <functional>
#include <string_view>

#include "platform/notifications/Notification.h"

namespace platform {

// What the platform does with the notification once an action was answered.
enum class UNNotificationContentExtensionResponseOption {
  doNotDismiss,
  dismiss,
  dismissAndForwardAction,  // dismiss, and hand the action to the app
};

// "doNotDismiss", "dismiss", "dismissAndForwardAction".
std::string_view responseOptionName(UNNotificationContentExtensionResponseOption option);

class NotificationContentExtension {
 public:
  // May be called from any thread; the platform acts on the first answer only.
  using ResponseCompletion = std::function<void(UNNotificationContentExtensionResponseOption)>;

  NotificationContentExtension() = default;
  virtual ~NotificationContentExtension() = default;
  NotificationContentExtension(const NotificationContentExtension&) = delete;
  NotificationContentExtension& operator=(const NotificationContentExtension&) = delete;

  // Fills the view for a notification; may come again, for a later notification, on the same
  // controller.
  virtual void didReceive(const Notification& notification) = 0;
  // Answers an action the user picked. Without an override the action goes to the app
  // (dismissAndForwardAction).
  virtual void didReceive(const NotificationResponse& response, ResponseCompletion completion);
};

}  // namespace platform
