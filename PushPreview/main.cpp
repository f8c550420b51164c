// PushPreview's entry: hands control to the notification content host with the controller.
#include "PushPreview/NotificationViewController.h"
#include "platform/net/URLSession.h"
#include "platform/notifications/content/NotificationContentHost.h"

// fontconfig keeps a few patterns until exit; sanitizer builds would otherwise fail every run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  return platform::runNotificationContentExtension(
      [] {
        return std::make_shared<nivora::preview::NotificationViewController>(
            platform::URLSession::shared());
      },
      argc, argv);
}
