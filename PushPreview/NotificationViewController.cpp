#include "PushPreview/NotificationViewController.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "PushPreview/NotificationPayload.h"
#include "platform/bundle/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLSession.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"

namespace nivora::preview {

using platform::UNNotificationContentExtensionResponseOption;

std::filesystem::path NotificationViewController::mainInterfaceFile() {
  return platform::Bundle::resourcesDirectory() / "PushPreview" / "MainInterface.json";
}

NotificationViewController::NotificationViewController(platform::URLSession& session)
    : NotificationViewController(mainInterfaceFile(), session) {}

NotificationViewController::NotificationViewController(std::filesystem::path interfaceFile,
                                                       platform::URLSession& session)
    : UIViewController(std::move(interfaceFile)), session_(session) {
  outlet("label", platform::connectTo<platform::UILabel>(label));
  outlet("imageView", platform::connectTo<platform::UIImageView>(imageView));
}

void NotificationViewController::viewDidLoad() { UIViewController::viewDidLoad(); }

void NotificationViewController::didReceive(const platform::Notification& notification) {
  const platform::NotificationContent& content = notification.request().content();
  if (label) label->setText(content.title());

  const std::optional<platform::URL> url = pictureAddress(content.userInfo());
  if (!url) return;

  // The pixels the picture view covers, now that the view is laid out: a larger picture is
  // decoded no larger than what still fills them.
  platform::ui::PixelSize drawn;
  if (const auto view = imageView.lock()) {
    const double scale = platform::UIScreen::main().scale();
    drawn = {static_cast<int>(std::ceil(view->bounds().width * scale)),
             static_cast<int>(std::ceil(view->bounds().height * scale))};
  }

  // Weak on both hops: a controller the platform let go of gets no picture.
  std::weak_ptr<platform::UIViewController> weakSelf = weak_from_this();
  session_
      .dataTask(*url,
                [weakSelf, drawn](std::optional<std::vector<std::uint8_t>> data,
                                  std::optional<platform::HTTPURLResponse>,
                                  std::optional<platform::URLError>) {
                  if (!data || data->empty()) return;
                  std::shared_ptr<platform::UIImage> picture =
                      platform::UIImage::fromData(*data, drawn);
                  if (!picture) return;
                  platform::DispatchQueue::main().async([weakSelf, picture] {
                    const auto self =
                        std::static_pointer_cast<NotificationViewController>(weakSelf.lock());
                    if (!self) return;
                    if (const auto view = self->imageView.lock()) view->setImage(picture);
                  });
                })
      ->resume();
}

void NotificationViewController::didReceive(const platform::NotificationResponse& response,
                                            ResponseCompletion completion) {
  completion(response.actionIdentifier() == "open"
                 ? UNNotificationContentExtensionResponseOption::dismissAndForwardAction
                 : UNNotificationContentExtensionResponseOption::dismiss);
}

}  // namespace nivora::preview
