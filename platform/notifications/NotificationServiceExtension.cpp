#include "platform/notifications/NotificationServiceExtension.h"

namespace platform {

void NotificationServiceExtension::didReceive(const NotificationRequest& request,
                                              ContentHandler contentHandler) {
  contentHandler(request.content());
}

}  // namespace platform
