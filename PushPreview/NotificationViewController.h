#pragma once
// The notification content extension's principal class. It shows the notification's title in a
// label and a picture downloaded from the address at "image" in the payload, and tells the
// platform what to do with the action the user picks: "open" goes on to the app, anything else
// only dismisses. Nothing is reported or logged on any failure: the picture is simply not shown.
//
// The views, their layout, fonts and colours all come from the interface file, which connects the
// two outlets while the view loads; no view is made or styled in code.
//
// Main thread only, as the platform calls it. Make it with std::make_shared: a download holds the
// controller weakly and drops its picture once the controller is gone.

#include <filesystem>
#include <memory>

#include "platform/net/URLSession.h"
#include "platform/notifications/NotificationContentExtension.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"

namespace nivora::preview {

class NotificationViewController : public platform::UIViewController,
                                   public platform::NotificationContentExtension {
 public:
  // The packaged interface file: PushPreview/MainInterface.json in the resources.
  static std::filesystem::path mainInterfaceFile();

  // Pictures are fetched on `session`, which must outlive the controller; the program's entry
  // point passes the process's session.
  explicit NotificationViewController(platform::URLSession& session);
  NotificationViewController(std::filesystem::path interfaceFile, platform::URLSession& session);

  // Outlets. The label is held strongly; the image view weakly, the view hierarchy owns it.
  std::shared_ptr<platform::UILabel> label;
  std::weak_ptr<platform::UIImageView> imageView;

  void viewDidLoad() override;

  // Sets the label to the title and starts the picture's download on the controller's session,
  // returning at once. An "image" that is missing, not text or not a URL leaves the image view
  // as it was; so do a failed download and bytes that are not a picture. A later notification
  // starts a download of its own: the last one to finish sets the picture.
  void didReceive(const platform::Notification& notification) override;
  // "open" (exactly): dismissAndForwardAction; anything else: dismiss. Answers before returning.
  void didReceive(const platform::NotificationResponse& response,
                  ResponseCompletion completion) override;

 private:
  platform::URLSession& session_;
};

}  // namespace nivora::preview
