#pragma once
// The base of a notification service extension's principal class: it reworks an incoming remote
// notification before it is shown. The host (NotificationServiceHost.h) creates one object, calls
// didReceive with the request and a content handler on a thread of its own, and, when the time
// budget of the request runs out before the handler was called, calls
// serviceExtensionTimeWillExpire from another thread. The host shows the first content handed to
// the handler and ignores later calls; a request whose handler was never called is shown as it
// arrived.

#include <functional>

#include "platform/notifications/NotificationContent.h"
#include "platform/notifications/NotificationRequest.h"

namespace platform {

class NotificationServiceExtension {
 public:
  // Safe to call from any thread; may be copied and kept.
  using ContentHandler = std::function<void(const NotificationContent&)>;

  NotificationServiceExtension() = default;
  virtual ~NotificationServiceExtension() = default;
  NotificationServiceExtension(const NotificationServiceExtension&) = delete;
  NotificationServiceExtension& operator=(const NotificationServiceExtension&) = delete;

  // Delivers the content as it arrived.
  virtual void didReceive(const NotificationRequest& request, ContentHandler contentHandler);
  // Does nothing.
  virtual void serviceExtensionTimeWillExpire() {}
};

}  // namespace platform
