#include "PushPreview/NotificationViewController.h"

#include <gtest/gtest.h>

#include <functional>

#include "PushPreview/TestEnvironment.h"
#include "platform/net/testing/FaultyHTTPClient.h"
#include "platform/uikit/UIScreen.h"

namespace nivora::preview {
namespace {

using platform::UNNotificationContentExtensionResponseOption;
using platform::json::Json;
using testing::kBlue;
using testing::kRed;

class NotificationViewControllerTest : public testing::PushPreviewTest {
 protected:
  // As the platform makes it: the view loaded, the outlets connected.
  static std::shared_ptr<NotificationViewController> makeController() {
    auto controller = std::make_shared<NotificationViewController>(platform::URLSession::shared());
    controller->loadViewIfNeeded();
    EXPECT_EQ(controller->loadError(), std::nullopt);
    return controller;
  }

  // The picture's size in points, if the image view shows one.
  static std::optional<platform::CGSize> pictureSize(const NotificationViewController& controller) {
    const auto imageView = controller.imageView.lock();
    if (!imageView || !imageView->image()) return std::nullopt;
    return imageView->image()->size();
  }
};

TEST_F(NotificationViewControllerTest, TheInterfaceFileConnectsBothOutlets) {
  auto controller = std::make_shared<NotificationViewController>(platform::URLSession::shared());
  EXPECT_FALSE(controller->label);
  EXPECT_TRUE(controller->imageView.expired());
  controller->loadViewIfNeeded();
  ASSERT_EQ(controller->loadError(), std::nullopt);
  ASSERT_TRUE(controller->label);
  auto imageView = controller->imageView.lock();
  ASSERT_TRUE(imageView);
  EXPECT_TRUE(controller->label->isDescendant(*controller->view()));
  EXPECT_TRUE(imageView->isDescendant(*controller->view()));
  EXPECT_EQ(imageView->image(), nullptr);
  EXPECT_EQ(controller->preferredContentSize.height, 300);

  // Held weakly: once the hierarchy lets go of the image view, the outlet is empty.
  imageView->removeFromSuperview();
  imageView.reset();
  EXPECT_TRUE(controller->imageView.expired());
}

TEST_F(NotificationViewControllerTest, ShowsTheTitleAndThePictureAtImageQuietly) {
  const std::string onDisk = (folder_.path() / "picture.png").string();
  const struct {
    std::string name;
    std::string title;
    Json userInfo;
    std::optional<platform::CGSize> picture;
  } cases[] = {
      {"a picture", "Full moon", {{"image", server_.url("/moon.png")}}, platform::CGSize{120, 80}},
      {"an empty title", "", {{"image", server_.url("/sun.png")}}, platform::CGSize{60, 90}},
      {"no image", "Full moon", {{"category", "forecast"}}, std::nullopt},
      {"image a number", "Full moon", {{"image", 42}}, std::nullopt},
      {"image a list", "Full moon", {{"image", {server_.url("/moon.png")}}}, std::nullopt},
      {"image under another key",
       "Full moon",
       {{"aps", {{"image", server_.url("/moon.png")}}}},
       std::nullopt},
      {"image not a URL", "Full moon", {{"image", "a moon picture"}}, std::nullopt},
      {"image empty", "Full moon", {{"image", ""}}, std::nullopt},
      {"image relative", "Full moon", {{"image", "moon.png"}}, std::nullopt},
      {"image a file", "Full moon", {{"image", "file://" + onDisk}}, std::nullopt},
      {"bytes that are not a picture",
       "Full moon",
       {{"image", server_.url("/not-a-picture")}},
       std::nullopt},
      {"a 404", "Full moon", {{"image", server_.url("/missing.png")}}, std::nullopt},
      {"a picture under the cap",
       "Full moon",
       {{"image", server_.url("/padded.png")}},
       platform::CGSize{120, 80}},
      {"the picture over the cap",
       "Full moon",
       {{"image", server_.url("/huge.png")}},
       std::nullopt},
  };
  // Bytes after a PNG's end do not keep it from decoding; over the cap they drop it.
  const std::string moon = picture(120, 80, kRed);
  server_.serve("/padded.png", 200, moon + std::string(1000, '\0'), "image/png");
  server_.serve("/huge.png", 200, moon + std::string(platform::kDefaultMaxBodyBytes, '\0'),
                "image/png");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = makeController();
    controller->didReceive(notification(c.title, c.userInfo));
    EXPECT_EQ(controller->label->text(), c.title);  // at once, before any download
    ASSERT_TRUE(settle());
    EXPECT_EQ(controller->label->text(), c.title);
    EXPECT_EQ(pictureSize(*controller), c.picture);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(server_.requestCount("/not-a-picture"), 1);
  EXPECT_EQ(server_.requestCount("/missing.png"), 1);
}

// A picture larger than its view is decoded no larger than what still fills the view's pixels,
// and keeps its own size in points.
TEST_F(NotificationViewControllerTest, ALargePictureIsDecodedAtTheSizeItIsDrawn) {
  server_.serve("/large.png", 200, picture(2400, 1600, kRed), "image/png");
  auto controller = makeController();
  controller->view()->setFrame({0, 0, 393, 300});
  controller->view()->layoutIfNeeded();
  const auto imageView = controller->imageView.lock();
  ASSERT_TRUE(imageView);
  const double scale = platform::UIScreen::main().scale();
  const double drawnWidth = imageView->bounds().width * scale;
  const double drawnHeight = imageView->bounds().height * scale;
  ASSERT_GT(drawnHeight, 0);

  controller->didReceive(notification("Full moon", {{"image", server_.url("/large.png")}}));
  ASSERT_TRUE(settle());
  ASSERT_TRUE(imageView->image());
  EXPECT_EQ(imageView->image()->size(), (platform::CGSize{2400, 1600}));
  const auto& bitmap = *imageView->image()->bitmap();
  EXPECT_LT(bitmap.width, 2400);
  EXPECT_GE(bitmap.width, drawnWidth);
  EXPECT_GE(bitmap.height, drawnHeight);
}

TEST_F(NotificationViewControllerTest, ALaterNotificationTakesTheTitleAndKeepsAPictureItLacks) {
  auto controller = makeController();
  controller->didReceive(notification("Full moon", {{"image", server_.url("/moon.png")}}));
  ASSERT_TRUE(settle());
  const auto picture = controller->imageView.lock()->image();
  ASSERT_TRUE(picture);
  controller->didReceive(notification("New moon", {{"image", server_.url("/missing.png")}}));
  ASSERT_TRUE(settle());
  EXPECT_EQ(controller->label->text(), "New moon");
  EXPECT_EQ(controller->imageView.lock()->image(), picture);
}

TEST_F(NotificationViewControllerTest, OfTwoDownloadsInQuickSuccessionTheLastToFinishWins) {
  const std::string first = "/slow-a.png", second = "/slow-b.png";
  const struct {
    std::string finishesFirst, finishesLast;
    platform::CGSize shown;  // moon for the first notification, sun for the second
  } cases[] = {{first, second, {60, 90}}, {second, first, {120, 80}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.finishesLast + " finishes last");
    server_.stall(first);
    server_.stall(second);
    const int requestsBefore = server_.requestCount(first);
    auto controller = makeController();
    controller->didReceive(notification("First", {{"image", server_.url(first)}}));
    controller->didReceive(notification("Second", {{"image", server_.url(second)}}));
    EXPECT_EQ(controller->label->text(), "Second");
    ASSERT_TRUE(server_.waitForRequests(first, requestsBefore + 1));
    ASSERT_TRUE(server_.waitForRequests(second, requestsBefore + 1));
    size_t running = 2;
    for (const std::string& path : {c.finishesFirst, c.finishesLast}) {
      server_.serve(path, 200, path == first ? picture(120, 80, kRed) : picture(60, 90, kBlue),
                    "image/png");
      ASSERT_TRUE(settle(--running));
    }
    EXPECT_EQ(pictureSize(*controller), c.shown);
    EXPECT_EQ(controller->label->text(), "Second");
  }
}

TEST_F(NotificationViewControllerTest, ADownloadThatOutlivesItsControllerChangesNothing) {
  const struct {
    std::string name;
    // Lets go of what the user's dismissal takes away; returns the image view if still held.
    std::function<std::shared_ptr<platform::UIImageView>(
        std::shared_ptr<NotificationViewController>&)>
        dismiss;
  } cases[] = {
      {"controller and view gone",
       [](std::shared_ptr<NotificationViewController>& controller) {
         controller.reset();
         return nullptr;
       }},
      {"controller gone, image view still held elsewhere",
       [](std::shared_ptr<NotificationViewController>& controller) {
         auto imageView = controller->imageView.lock();
         controller.reset();
         return imageView;
       }},
      {"controller kept, image view gone",
       [](std::shared_ptr<NotificationViewController>& controller) {
         controller->imageView.lock()->removeFromSuperview();
         return nullptr;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.stall("/slow.png");
    auto controller = makeController();
    std::weak_ptr<NotificationViewController> weak = controller;
    const int requests = server_.requestCount("/slow.png");
    controller->didReceive(notification("Full moon", {{"image", server_.url("/slow.png")}}));
    ASSERT_TRUE(server_.waitForRequests("/slow.png", requests + 1));
    const auto keptImageView = c.dismiss(controller);
    server_.serve("/slow.png", 200, picture(120, 80, kRed), "image/png");
    ASSERT_TRUE(settle());  // the download finished and its completion ran
    if (keptImageView) {
      EXPECT_EQ(keptImageView->image(), nullptr);
    }
    if (controller) {
      EXPECT_TRUE(controller->imageView.expired());
      EXPECT_EQ(controller->label->text(), "Full moon");
    } else {
      EXPECT_TRUE(weak.expired());
    }
  }
}

TEST_F(NotificationViewControllerTest, OnlyOpenGoesOnToTheApp) {
  using Option = UNNotificationContentExtensionResponseOption;
  const std::pair<std::string, Option> cases[] = {
      {"open", Option::dismissAndForwardAction},
      {"Open", Option::dismiss},
      {"OPEN", Option::dismiss},
      {" open", Option::dismiss},
      {"open ", Option::dismiss},
      {"", Option::dismiss},
      {std::string(platform::UNNotificationDefaultActionIdentifier), Option::dismiss},
      {std::string(platform::UNNotificationDismissActionIdentifier), Option::dismiss},
  };
  auto controller = makeController();
  for (const auto& [action, expected] : cases) {
    SCOPED_TRACE("\"" + action + "\"");
    std::vector<Option> answers;
    controller->didReceive(
        platform::NotificationResponse(notification("Full moon", Json::object()), action),
        [&](Option option) { answers.push_back(option); });
    EXPECT_EQ(answers, std::vector<Option>{expected});  // once, before returning
  }
}

// Every way the picture's download can fail leaves the image view empty and the title shown; only
// a whole answer with a picture shows it. A slow answer is still running when the controller's
// session lets go of it (as when the notification is dismissed) and then changes nothing.
TEST_F(NotificationViewControllerTest, EveryDownloadFaultLeavesThePictureOut) {
  using platform::testing::HTTPFault;
  const std::string png = picture(120, 80, kRed);
  const struct {
    HTTPFault fault;
    bool shown;
  } cases[] = {
      {HTTPFault::none, true},           {HTTPFault::connectionRefused, false},
      {HTTPFault::resetMidBody, false},  {HTTPFault::slow, false},
      {HTTPFault::serverError, false},   {HTTPFault::truncatedBody, false},
      {HTTPFault::oversizedBody, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    const auto client = std::make_shared<platform::testing::FaultyHTTPClient>(c.fault, png);
    platform::URLSession session({.client = client, .maxBodyBytes = png.size() + 16}, "faults");
    session.setTaskFinishedObserver([] { platform::RunLoop::main().perform([] {}); });
    auto controller = std::make_shared<NotificationViewController>(session);
    controller->loadViewIfNeeded();
    ASSERT_EQ(controller->loadError(), std::nullopt);
    controller->didReceive(notification("Full moon", {{"image", "http://pictures.example/m.png"}}));
    if (c.fault == HTTPFault::slow) {
      client->waitForRequests(1);
      session.cancelAllTasksAndWait();
    }
    ASSERT_TRUE(platform::RunLoop::main().run(std::chrono::seconds(30), [&] {
      return session.outstandingTaskCount() == 0 && !platform::RunLoop::main().hasPendingWork();
    }));
    EXPECT_EQ(controller->label->text(), "Full moon");
    EXPECT_EQ(pictureSize(*controller),
              c.shown ? std::optional<platform::CGSize>(platform::CGSize{120, 80}) : std::nullopt);
    EXPECT_EQ(client->requests().size(), 1u);
    session.setTaskFinishedObserver(nullptr);
  }
}

}  // namespace
}  // namespace nivora::preview
