// PushAugmenter's entry: hands control to the notification service host with the service.
#include "PushAugmenter/NotificationService.h"
#include "platform/net/HTTPClient.h"
#include "platform/notifications/NotificationServiceHost.h"

int main(int argc, char** argv) {
  return platform::runNotificationServiceExtension(
      [] {
        return std::make_unique<nivora::push::NotificationService>(
            platform::HTTPClient::sharedOnFirstUse());
      },
      argc, argv);
}
