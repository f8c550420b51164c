#include "platform/notifications/NotificationContentExtension.h"

namespace platform {

std::string_view responseOptionName(UNNotificationContentExtensionResponseOption option) {
  switch (option) {
    case UNNotificationContentExtensionResponseOption::doNotDismiss:
      return "doNotDismiss";
    case UNNotificationContentExtensionResponseOption::dismiss:
      return "dismiss";
    case UNNotificationContentExtensionResponseOption::dismissAndForwardAction:
      return "dismissAndForwardAction";
  }
  return "dismiss";
}

void NotificationContentExtension::didReceive(const NotificationResponse&,
                                              ResponseCompletion completion) {
  completion(UNNotificationContentExtensionResponseOption::dismissAndForwardAction);
}

}  // namespace platform
