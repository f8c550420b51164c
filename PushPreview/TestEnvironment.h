#pragma once
// Test fixture: a loopback server with real pictures, error pages and stalled routes, and the
// main run loop as the host runs it: a finished download wakes it, settle() runs it until the
// program is idle, and nothing a test started outlives it. Tests only.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/net/URLSession.h"
#include "platform/net/testing/LoopbackServer.h"
#include "platform/notifications/Notification.h"
#include "platform/testing/TestSupport.h"
#include "platform/ui/Drawing.h"
#include "platform/uikit/CGContext.h"
#include "platform/uikit/UIImage.h"

namespace nivora::preview::testing {

using platform::json::Json;

inline constexpr platform::UIColor kRed{1, 0, 0, 1};
inline constexpr platform::UIColor kBlue{0, 0, 1, 1};

class PushPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::main();  // this thread is the main thread
    ASSERT_TRUE(folder_.ok() && server_.ok());
    server_.serve("/moon.png", 200, picture(120, 80, kRed), "image/png");
    server_.serve("/sun.png", 200, picture(60, 90, kBlue), "image/png");
    server_.serve("/not-a-picture", 200, "GIF89a? no, just text", "image/gif");
    server_.serve("/missing.png", 404, "<html>no such picture</html>", "text/html");
    for (const char* path : {"/slow.png", "/slow-a.png", "/slow-b.png"}) server_.stall(path);
    platform::URLSession::shared().setTaskFinishedObserver(
        [] { platform::RunLoop::main().perform([] {}); });
  }

  void TearDown() override {
    platform::URLSession::shared().cancelAllTasksAndWait();
    platform::URLSession::shared().setTaskFinishedObserver(nullptr);
    while (platform::RunLoop::main().runOnce()) {
    }
  }

  // Runs the main run loop until no more than `outstanding` downloads are left and nothing is
  // queued on it.
  static bool settle(size_t outstanding = 0) {
    return platform::RunLoop::main().run(std::chrono::seconds(30), [outstanding] {
      return platform::URLSession::shared().outstandingTaskCount() <= outstanding &&
             !platform::RunLoop::main().hasPendingWork();
    });
  }

  // A PNG of one colour.
  std::string picture(int width, int height, platform::UIColor color) {
    const auto image = platform::UIImage::render(
        {static_cast<double>(width), static_cast<double>(height)}, 1,
        [&](platform::CGContext& context) {
          context.fill({0, 0, static_cast<double>(width), static_cast<double>(height)}, color);
        });
    const std::filesystem::path file = folder_.path() / "picture.png";
    EXPECT_TRUE(image && (*platform::ui::drawing())->writePNG({*image->bitmap()}, file).ok());
    return platform::testing::fileBytes(file);
  }

  static platform::Notification notification(const std::string& title, Json userInfo) {
    platform::MutableNotificationContent content;
    content.setTitle(title);
    content.setUserInfo(std::move(userInfo));
    return platform::Notification(platform::Date{},
                                  platform::NotificationRequest("preview-1", content));
  }

  platform::ScopedTemporaryDirectory folder_{"push-preview"};
  platform::testing::LoopbackServer server_;
};

}  // namespace nivora::preview::testing
