// The whole program as the platform runs it: the host, the service, the suite and a server.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "PushAugmenter/NotificationService.h"
#include "PushAugmenter/TestEnvironment.h"
#include "platform/notifications/NotificationServiceHost.h"

namespace nivora::push {
namespace {

using platform::json::Json;

class PushAugmenterHostTest : public testing::PushAugmenterTest {
 protected:
  // Runs PushAugmenter on `request` (or, with --payload as `shape`, a push payload); gives the
  // exit status and the lines of standard output.
  std::pair<int, std::vector<std::string>> run(const Json& request, std::vector<std::string> args,
                                               const std::string& shape = "--request") {
    const std::string file = (groups_.path() / "request.json").string();
    std::ofstream(file) << request.dump();
    args.insert(args.begin(), {shape, file});
    const platform::testing::CommandRun run = platform::testing::runCommand(
        [&](int argc, const char* const* argv, std::istream& in, std::ostream& out,
            std::ostream& err) {
          return platform::runNotificationServiceExtension(
              [] {
                return std::make_unique<NotificationService>(
                    platform::HTTPClient::shared().value());
              },
              argc, argv, in, out, err);
        },
        "PushAugmenter", args);
    EXPECT_EQ(run.err, "");
    return {run.status, run.lines()};
  }

  static Json notification(Json userInfo) {
    return {{"identifier", "push-1"},
            {"content", {{"title", "Sent"}, {"body", "Sent body"}, {"userInfo", userInfo}}}};
  }
};

TEST_F(PushAugmenterHostTest, AGeneralNotificationComesOutLocalisedWithItsPicture) {
  const Json userInfo = {{"category", "forecast"},
                         {"t_fr", "Pleine\nlune"},
                         {"b_fr", "Ce soir"},
                         {"image_url", server_.url("/picture.png")}};
  const auto [status, lines] = run(notification(userInfo), {"--locale", "fr_CA"});
  ASSERT_EQ(status, 0);
  ASSERT_EQ(lines.size(), 1u);
  const Json delivered = Json::parse(lines[0]);
  ASSERT_EQ(delivered["content"]["attachments"].size(), 1u);
  const Json attachment = delivered["content"]["attachments"][0];
  EXPECT_EQ(attachment["identifier"], "image.png");
  const auto file = platform::filePath(*platform::URL::parse(attachment["url"].get<std::string>()));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->parent_path().parent_path(), temporary_.path());
  EXPECT_EQ(delivered,
            Json::parse(R"({"identifier":"push-1","content":{"title":"Pleine lune",
      "subtitle":"","body":"Ce soir","categoryIdentifier":"","userInfo":)" +
                        userInfo.dump() + R"(,"attachments":[)" + attachment.dump() + "]}}"));
}

TEST_F(PushAugmenterHostTest, ASilentServerLosesThePictureButNotTheTexts) {
  const Json userInfo = {{"category", "forecast"},
                         {"t_en", "Title"},
                         {"b_en", "Body"},
                         {"image_url", server_.url("/silent.png")}};
  // The budget ends on a simulated clock once the host waits for it, not after real time.
  const auto clock = std::make_shared<platform::SimulatedClock>(platform::Device::now());
  const platform::Device::Override device(clock);
  std::thread platformClock([&] {
    EXPECT_TRUE(clock->awaitWaits(1));
    ASSERT_TRUE(server_.waitForRequests("/silent.png", 1));
    clock->advance(std::chrono::milliseconds(500));
  });
  const auto [status, lines] = run(notification(userInfo), {"--budget", "0.5"});
  platformClock.join();
  ASSERT_EQ(status, 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Error downloading image: cancelled");
  const Json content = Json::parse(lines[1])["content"];
  EXPECT_EQ(content["title"], "Title");
  EXPECT_EQ(content["body"], "Body");
  EXPECT_EQ(content["attachments"], Json::array());
  EXPECT_TRUE(temporaryFolders().empty());
}

TEST_F(PushAugmenterHostTest, ACalendarNotificationJustAfterLocalMidnightTakesTheNewDay) {
  putDays({{"2024-03-09", "Saturday's moon", server_.url("/missing.png")},
           {"2024-03-10", "Sunday's moon", server_.url("/moved.png")}});
  const Json request = notification({{"category", "calendar_activity"}, {"t_en", "Moon"}});
  for (const auto& [zone, body] :
       {std::pair{"Asia/Tokyo", "Sunday's moon"}, std::pair{"UTC", "Saturday's moon"}}) {
    SCOPED_TRACE(zone);
    const auto [status, lines] =
        run(request, {"--now", "2024-03-09T15:05:00Z", "--time-zone", zone, "--locale", "en_US"});
    ASSERT_EQ(status, 0);
    const Json content = Json::parse(lines.back())["content"];
    EXPECT_EQ(content["title"], "Moon");
    EXPECT_EQ(content["body"], body);
    EXPECT_EQ(content["attachments"].size(), std::string(zone) == "UTC" ? 0u : 1u);
  }
}

// The push a server sends, with an alert in the app's string tables and a picture: the service
// makes of it what it makes of the request the OS builds from it.
TEST_F(PushAugmenterHostTest, APayloadComesOutAsTheRequestItStandsFor) {
  Json payload = {{"aps",
                   {{"alert",
                     {{"title-loc-key", "transits_widget_subtitle_retrograde"},
                      {"title-loc-args", {"Mercury", "Virgo"}},
                      {"loc-key", "moon_in"}}},
                    {"mutable-content", 1},
                    {"category", "moon"}}},
                  {"category", "forecast"},
                  {"image_url", server_.url("/picture.png")}};
  const Json request = {{"identifier", "push-1"},
                        {"content",
                         {{"title", "Mercury retrograde in Virgo"},
                          {"body", "Moon in"},
                          {"categoryIdentifier", "moon"},
                          {"userInfo", payload}}}};
  const auto [requestStatus, requestLines] = run(request, {});
  const auto [payloadStatus, payloadLines] = run(payload, {}, "--payload");
  ASSERT_EQ(requestStatus, 0);
  ASSERT_EQ(payloadStatus, 0);
  ASSERT_EQ(requestLines.size(), 1u);
  ASSERT_EQ(payloadLines.size(), 1u);
  Json fromRequest = Json::parse(requestLines[0]);
  Json fromPayload = Json::parse(payloadLines[0]);
  EXPECT_EQ(fromPayload["service"], (Json{{"ran", true}}));
  // Each attachment is a file of its own holding the picture.
  for (Json* delivered : {&fromRequest, &fromPayload}) {
    Json& attachments = (*delivered)["content"]["attachments"];
    ASSERT_EQ(attachments.size(), 1u);
    const auto file =
        platform::filePath(*platform::URL::parse(attachments[0]["url"].get<std::string>()));
    ASSERT_TRUE(file);
    std::ifstream in(*file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), picture_);
    attachments[0].erase("url");
  }
  EXPECT_EQ(fromPayload["content"], fromRequest["content"]);
  EXPECT_EQ(fromPayload["content"]["title"], "Mercury retrograde in Virgo");

  // Without mutable-content the service never sees it: delivered as it came, no picture.
  payload["aps"].erase("mutable-content");
  const auto [status, lines] = run(payload, {}, "--payload");
  ASSERT_EQ(status, 0);
  ASSERT_EQ(lines.size(), 1u);
  const Json untouched = Json::parse(lines[0]);
  EXPECT_EQ(untouched["service"]["ran"], false);
  Json content = request["content"];
  content["userInfo"] = payload;
  EXPECT_EQ(untouched["content"], platform::encodeContent(*platform::decodeContent(content)));
  EXPECT_EQ(server_.requestCount("/picture.png"), 2);
}

}  // namespace
}  // namespace nivora::push
