// The whole program as the platform runs it: the content host, the controller, its interface file
// and a loopback server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "PushPreview/NotificationViewController.h"
#include "PushPreview/TestEnvironment.h"
#include "platform/foundation/Device.h"
#include "platform/notifications/content/NotificationContentHost.h"
#include "platform/ui/Drawing.h"
#include "platform/uikit/UIScreen.h"

// fontconfig keeps a few patterns until exit; sanitizer builds would otherwise fail every run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace nivora::preview {
namespace {
using platform::json::Json;
using testing::kRed;

// The controller, counted when it goes.
class CountedController final : public NotificationViewController {
 public:
  explicit CountedController(std::shared_ptr<std::atomic<int>> destroyed)
      : NotificationViewController(platform::URLSession::shared()),
        destroyed_(std::move(destroyed)) {}
  ~CountedController() override { ++*destroyed_; }

 private:
  std::shared_ptr<std::atomic<int>> destroyed_;
};

class PushPreviewHostTest : public testing::PushPreviewTest {
 protected:
  // Runs PushPreview with `args`; gives the exit status and the document printed.
  std::pair<int, Json> run(const std::vector<std::string>& args) {
    const platform::testing::CommandRun run = platform::testing::runCommand(
        [this](int argc, const char* const* argv, std::istream& in, std::ostream& out,
               std::ostream& err) {
          return platform::runNotificationContentExtension(
              [this] { return std::make_shared<CountedController>(destroyed_); }, argc, argv, in,
              out, err);
        },
        "PushPreview", args);
    platform::UIScreen::select(platform::kDefaultDevice);
    EXPECT_EQ(run.err, "");
    const auto output = platform::json::parse(run.out);
    return {run.status, output ? *output : Json()};
  }

  // A notification request file as the platform hands it over.
  std::string request(const std::string& name, const std::string& title, Json userInfo) {
    const std::string file = (folder_.path() / (name + ".json")).string();
    std::ofstream(file) << Json{{"identifier", name},
                                {"content", {{"title", title}, {"userInfo", userInfo}}}}
                               .dump();
    return file;
  }

  std::shared_ptr<std::atomic<int>> destroyed_ = std::make_shared<std::atomic<int>>(0);
};

TEST_F(PushPreviewHostTest, ShowsTheTitleAboveThePictureAtTheDevicesWidth) {
  const std::string png = (folder_.path() / "expanded.png").string();
  const auto [status, output] =
      run({"show", "--notification",
           request("n1", "Full moon in Cancer", {{"image", server_.url("/moon.png")}}), "--render",
           png});
  ASSERT_EQ(status, 0);
  EXPECT_EQ(output, Json::parse(R"({"label":"Full moon in Cancer",
                                    "image":{"width":120,"height":80}})"));

  const auto decoded = (*platform::ui::drawing())->decodeImageFile(png, 3, {});
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  const platform::ui::RenderedImage drawn{**decoded};
  EXPECT_EQ(drawn.bitmap.width, 393 * 3);
  EXPECT_EQ(drawn.bitmap.height, 300 * 3);
  using RGBA = platform::ui::RenderedImage::RGBA;
  EXPECT_EQ(drawn.pixelAt({4, 4}), (RGBA{0x16, 0x14, 0x2B, 255}));     // the background
  EXPECT_EQ(drawn.pixelAt({196, 180}), (RGBA{255, 0, 0, 255}));        // the picture, filling
  EXPECT_EQ(drawn.pixelAt({20, 290}), (RGBA{0x16, 0x14, 0x2B, 255}));  // below it, the margin
  int bright = 0;  // the title's white strokes in the top band
  for (double x = 16; x < 200; x += 1)
    for (double y = 16; y < 38; y += 1) bright += drawn.pixelAt({x, y}).red > 200;
  EXPECT_GT(bright, 50);
}

TEST_F(PushPreviewHostTest, ALaterNotificationTakesTheTitleAndTheLastPictureStays) {
  const auto [status, output] = run(
      {"show", "--notification", request("n1", "Full moon", {{"image", server_.url("/moon.png")}}),
       "--then", request("n2", "New moon", {{"image", 7}}), "--device", "iphone-se"});
  ASSERT_EQ(status, 0);
  EXPECT_EQ(output, Json::parse(R"({"label":"New moon","image":{"width":120,"height":80}})"));
}

TEST_F(PushPreviewHostTest, ADismissalBeforeThePictureArrivesLeavesTheViewAsItWas) {
  // Answers the picture only once the host has let go of the controller.
  std::thread late([this] {
    ASSERT_TRUE(server_.waitForRequests("/slow.png", 1));
    for (int i = 0; i < 3000 && *destroyed_ == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    server_.serve("/slow.png", 200, picture(120, 80, kRed), "image/png");
  });
  const auto [status, output] = run(
      {"show", "--notification", request("n1", "Full moon", {{"image", server_.url("/slow.png")}}),
       "--dismiss-after", "0"});
  late.join();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(output, Json::parse(R"({"label":"Full moon","image":null,"dismissed":true})"));
  EXPECT_EQ(*destroyed_, 1);
}

// A push as the server sends it shows as the request the OS makes of it: the alert's title
// resolved in the app's string tables, the picture of its "image".
TEST_F(PushPreviewHostTest, APayloadShowsAsTheRequestItStandsFor) {
  const Json payload = {{"aps",
                         {{"alert",
                           {{"title-loc-key", "transits_widget_subtitle_retrograde"},
                            {"title-loc-args", {"Mercury", "Virgo"}}}}}},
                        {"image", server_.url("/moon.png")}};
  const std::string file = (folder_.path() / "payload.json").string();
  std::ofstream(file) << payload.dump();
  const auto [payloadStatus, fromPayload] = run({"show", "--payload", file, "--locale", "en_US"});
  const auto [requestStatus, fromRequest] =
      run({"show", "--notification", request("n1", "Mercury retrograde in Virgo", payload)});
  ASSERT_EQ(payloadStatus, 0);
  ASSERT_EQ(requestStatus, 0);
  EXPECT_EQ(fromPayload, Json::parse(R"({"label":"Mercury retrograde in Virgo",
                                         "image":{"width":120,"height":80}})"));
  EXPECT_EQ(fromPayload, fromRequest);
}

TEST_F(PushPreviewHostTest, RespondForwardsOnlyOpen) {
  const std::pair<std::string, std::string> cases[] = {
      {"open", "dismissAndForwardAction"},
      {"Open", "dismiss"},
      {std::string(platform::UNNotificationDefaultActionIdentifier), "dismiss"},
      {std::string(platform::UNNotificationDismissActionIdentifier), "dismiss"},
  };
  for (const auto& [action, answer] : cases) {
    SCOPED_TRACE(action);
    const auto [status, output] = run({"respond", "--action", action});
    ASSERT_EQ(status, 0);
    EXPECT_EQ(output, (Json{{"answer", answer}}));
  }
}

}  // namespace
}  // namespace nivora::preview
