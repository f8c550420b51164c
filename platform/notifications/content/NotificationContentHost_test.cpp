#include "platform/notifications/content/NotificationContentHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/foundation/Device.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/net/URLSession.h"
#include "platform/net/testing/LoopbackServer.h"
#include "platform/notifications/NotificationContentExtension.h"
#include "platform/testing/TestSupport.h"
#include "platform/ui/render/ImageDecoder.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

// fontconfig keeps a few patterns until exit; sanitizer builds would otherwise fail every run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace platform {
namespace {

using json::Json;
using Option = UNNotificationContentExtensionResponseOption;
using ResponseCompletion = NotificationContentExtension::ResponseCompletion;

// A content extension whose entry points run the test's functions. Its label outlet, if the
// interface file has one, shows what the test puts there.
class FakeExtension final : public UIViewController, public NotificationContentExtension {
 public:
  FakeExtension(std::filesystem::path interfaceFile, std::shared_ptr<std::atomic<int>> destroyed)
      : UIViewController(std::move(interfaceFile)), destroyed_(std::move(destroyed)) {
    outlet("label", connectTo<UILabel>(label));
  }
  ~FakeExtension() override { ++*destroyed_; }
  std::shared_ptr<UILabel> label;
  std::function<void(FakeExtension&, const Notification&)> onNotification;
  std::function<void(const NotificationResponse&, ResponseCompletion)> onResponse;

  void didReceive(const Notification& notification) override {
    if (onNotification) onNotification(*this, notification);
  }
  void didReceive(const NotificationResponse& response, ResponseCompletion completion) override {
    if (onResponse) return onResponse(response, std::move(completion));
    NotificationContentExtension::didReceive(response, std::move(completion));
  }

 private:
  std::shared_ptr<std::atomic<int>> destroyed_;
};

struct RunResult {
  int status = 0;
  Json output;  // the line printed, parsed (null when none)
  std::string err;
};

class NotificationContentHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok() && server_.ok());
    server_.stall("/slow.png");
    writeInterface(kInterface);
    for (const char* title : {"first", "second", "third"}) {
      std::ofstream(folder_.path() / (std::string(title) + ".json"))
          << Json{{"identifier", title}, {"content", {{"title", title}}}}.dump();
    }
  }

  void writeInterface(const std::string& text) { std::ofstream(interface_) << text; }
  std::string file(const std::string& name) const { return (folder_.path() / name).string(); }

  // The factory the host calls: a fake set up by `setUp`, counted in destroyed_ when it goes.
  NotificationContentExtensionFactory fake(std::function<void(FakeExtension&)> setUp = nullptr) {
    return [this, setUp] {
      auto extension = std::make_shared<FakeExtension>(interface_, destroyed_);
      if (setUp) setUp(*extension);
      return extension;
    };
  }

  RunResult run(const std::vector<std::string>& args,
                const NotificationContentExtensionFactory& factory, const std::string& input = "") {
    const testing::CommandRun run = testing::runCommand(
        [&](int argc, const char* const* argv, std::istream& in, std::ostream& out,
            std::ostream& err) {
          return runNotificationContentExtension(factory, argc, argv, in, out, err);
        },
        "PushHost", args, input);
    UIScreen::select(kDefaultDevice);
    const auto output = json::parse(run.out);
    RunResult result{run.status, output ? *output : Json(), run.err};
    // Every run settles what it started.
    EXPECT_EQ(URLSession::shared().outstandingTaskCount(), 0u);
    EXPECT_FALSE(RunLoop::main().hasPendingWork());
    return result;
  }

  static constexpr const char* kInterface = R"({
    "views": {"id": "root", "class": "UIView", "subviews": [
      {"id": "title", "class": "UILabel", "text": "as loaded"},
      {"id": "box", "class": "UIView"}]},
    "constraints": ["title.top == root.top", "title.leading == root.leading",
                    "box.top == root.top + 10", "box.height == 40",
                    "box.leading == root.leading", "box.width == 20"],
    "outlets": {"label": "title"}})";

  ScopedTemporaryDirectory folder_{"content-host"};
  const std::filesystem::path interface_ = folder_.path() / "interface.json";
  testing::LoopbackServer server_;
  std::shared_ptr<std::atomic<int>> destroyed_ = std::make_shared<std::atomic<int>>(0);
};

TEST_F(NotificationContentHostTest, ShowDeliversEveryNotificationInTurnToOneController) {
  std::vector<std::pair<const void*, std::string>> received;
  std::optional<Date> deliveredAt;
  const RunResult r =
      run({"show", "--notification", file("first.json"), "--then", file("second.json"),
           file("third.json"), "--now", "2024-05-10T12:00:00Z"},
          fake([&](FakeExtension& extension) {
            extension.onNotification = [&](FakeExtension& self, const Notification& notification) {
              received.emplace_back(&self, notification.request().identifier());
              deliveredAt = notification.date();
              self.label->setText(notification.request().content().title());
            };
          }));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.output, Json::parse(R"({"label":"third","image":null})"));
  ASSERT_EQ(received.size(), 3u);
  for (size_t i = 0; i < received.size(); ++i) EXPECT_EQ(received[i].first, received[0].first);
  EXPECT_EQ(received[0].second, "first");
  EXPECT_EQ(received[2].second, "third");
  EXPECT_EQ(deliveredAt, parseISO8601("2024-05-10T12:00:00Z"));
  EXPECT_EQ(*destroyed_, 1);
}

TEST_F(NotificationContentHostTest, TheViewIsAsWideAsTheScreenAndAsTallAsItsPreferredSize) {
  const std::string preferred =
      std::string(kInterface)
          .insert(std::string(kInterface).rfind('}'),
                  R"(, "preferredContentSize": {"width": 1, "height": 120})");
  const struct {
    std::string device;
    std::string interface;
    int width, height;  // pixels
  } cases[] = {
      {"iphone-15", preferred, 393 * 3, 120 * 3},
      {"iphone-se", preferred, 375 * 2, 120 * 2},
      {"iphone-se", kInterface, 375 * 2, 50 * 2},  // no preferred size: down to the box's bottom
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device + (c.interface == kInterface ? " without a preferred size" : ""));
    writeInterface(c.interface);
    const RunResult r = run({"show", "--notification", file("first.json"), "--device", c.device,
                             "--render", file("view.png")},
                            fake());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.output, Json::parse(R"({"label":"as loaded","image":null})"));
    const auto drawn = ui::decodeImageFile(file("view.png"));
    ASSERT_TRUE(drawn.ok()) << drawn.error();
    EXPECT_EQ((*drawn)->width, c.width);
    EXPECT_EQ((*drawn)->height, c.height);
  }
}

// The fake starts a download of the stalled picture and records how it ended.
struct Download {
  std::mutex mutex;
  std::optional<std::string> error;
  bool controllerGone = false;
};

std::function<void(FakeExtension&)> downloading(const std::string& address,
                                                std::shared_ptr<Download> download) {
  return [address, download](FakeExtension& extension) {
    extension.onNotification = [address, download](FakeExtension& self, const Notification&) {
      std::weak_ptr<UIViewController> weak = self.weak_from_this();
      URLSession::shared()
          .dataTask(*URL::parse(address),
                    [weak, download](auto, auto, std::optional<URLError> error) {
                      std::lock_guard lock(download->mutex);
                      download->error = error ? error->description : "";
                      download->controllerGone = weak.expired();
                    })
          ->resume();
    };
  };
}

TEST_F(NotificationContentHostTest, AtTheEndOfTheWaitOutstandingDownloadsAreCancelled) {
  auto download = std::make_shared<Download>();
  const RunResult r = run({"show", "--notification", file("first.json"), "--wait", "0.2"},
                          fake(downloading(server_.url("/slow.png"), download)));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.output["label"], "as loaded");
  std::lock_guard lock(download->mutex);
  EXPECT_EQ(download->error, "cancelled");
}

TEST_F(NotificationContentHostTest, ADismissalLetsGoOfTheControllerWhileItsDownloadRuns) {
  auto download = std::make_shared<Download>();
  // Answers the stalled request once the host has let go of the controller.
  std::thread server([this] {
    ASSERT_TRUE(server_.waitForRequests("/slow.png", 1));
    for (int i = 0; i < 3000 && *destroyed_ == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    server_.serve("/slow.png", 200, "late", "image/png");
  });
  const RunResult r = run({"show", "--notification", file("first.json"), "--dismiss-after", "0"},
                          fake(downloading(server_.url("/slow.png"), download)));
  server.join();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.output, Json::parse(R"({"label":"as loaded","image":null,"dismissed":true})"));
  std::lock_guard lock(download->mutex);
  EXPECT_EQ(download->error, "");  // the download finished, after the controller was gone
  EXPECT_TRUE(download->controllerGone);

  // A program idle before the moment is not dismissed.
  const RunResult idle =
      run({"show", "--notification", file("first.json"), "--dismiss-after", "5"}, fake());
  ASSERT_EQ(idle.status, 0) << idle.err;
  EXPECT_EQ(idle.output["dismissed"], false);
}

TEST_F(NotificationContentHostTest, TheTitleIsLaidOutBeforeThePictureArrives) {
  server_.serve("/picture.png", 200, "not a picture", "image/png");
  double widthAsLoaded = 0;
  std::optional<double> widthWhenThePictureArrived;
  std::shared_ptr<UILabel> label;
  const RunResult r =
      run({"show", "--notification", file("first.json")}, fake([&](FakeExtension& extension) {
            extension.onNotification = [&](FakeExtension& self, const Notification&) {
              label = self.label;
              widthAsLoaded = label->frame().width;
              label->setText("a title far longer than the one loaded");
              URLSession::shared()
                  .dataTask(*URL::parse(server_.url("/picture.png")),
                            [&](auto, auto, auto) {
                              DispatchQueue::main().async(
                                  [&] { widthWhenThePictureArrived = label->frame().width; });
                            })
                  ->resume();
            };
          }));
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(widthWhenThePictureArrived.has_value());
  EXPECT_GT(widthAsLoaded, 0);
  EXPECT_GT(*widthWhenThePictureArrived, widthAsLoaded);
  EXPECT_EQ(*widthWhenThePictureArrived, label->frame().width);  // as it is finally drawn
}

TEST_F(NotificationContentHostTest, RespondPrintsTheFirstAnswer) {
  std::string actionSeen;
  std::thread later;
  const struct {
    std::string name;
    std::function<void(const NotificationResponse&, ResponseCompletion)> onResponse;
    std::string answer;
  } cases[] = {
      {"the protocol's own answer", nullptr, "dismissAndForwardAction"},
      {"twice",
       [&](const NotificationResponse& response, ResponseCompletion completion) {
         actionSeen = response.actionIdentifier();
         completion(Option::doNotDismiss);
         completion(Option::dismiss);
       },
       "doNotDismiss"},
      {"later, from another thread",
       [&](const NotificationResponse&, ResponseCompletion completion) {
         later = std::thread([completion] { completion(Option::dismiss); });
       },
       "dismiss"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r =
        run({"respond", "--action", "snooze"},
            fake([&](FakeExtension& extension) { extension.onResponse = c.onResponse; }));
    if (later.joinable()) later.join();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.output, (Json{{"answer", c.answer}}));
  }
  EXPECT_EQ(actionSeen, "snooze");
}

TEST_F(NotificationContentHostTest, WhatCannotBeServedOrParsedSaysWhy) {
  std::ofstream(file("broken.json")) << "{\"identifier\":";
  std::ofstream(file("bad-interface.json")) << R"({"views": {"id": "root", "class": "UIVew"}})";
  const NotificationContentExtensionFactory plainController = [] {
    return std::make_shared<UIViewController>();
  };
  const NotificationContentExtensionFactory brokenInterface = [this] {
    return std::make_shared<FakeExtension>(file("bad-interface.json"), destroyed_);
  };
  const NotificationContentExtensionFactory silent = fake([](FakeExtension& extension) {
    extension.onResponse = [](const NotificationResponse&, ResponseCompletion) {};
  });
  const std::string first = file("first.json");
  const struct {
    std::vector<std::string> args;
    NotificationContentExtensionFactory factory;
    int status;
    std::string errorPart;
  } cases[] = {
      {{"show", "--notification", file("none.json")}, fake(), 1, "cannot open the request file"},
      {{"show", "--notification", file("broken.json")}, fake(), 1, "request: "},
      {{"show", "--notification", "-"}, fake(), 1, "request: "},  // empty standard input
      {{"show", "--notification", first}, plainController, 1, "does not adopt"},
      {{"show", "--notification", first}, [] { return nullptr; }, 1, "cannot be created"},
      {{"show", "--notification", first}, brokenInterface, 1, "unknown class"},
      {{"show", "--notification", first, "--render", file("no/such/dir/a.png")},
       fake(),
       1,
       "--render: "},
      {{"respond", "--action", "open", "--wait", "0.05"}, silent, 1, "did not answer"},
      {{"show", "--notification", first, "--device", "nokia-3310"}, fake(), 2, "unknown device"},
      {{"show", "--notification", first, "--wait", "-1"}, fake(), 2, "--wait"},
      {{"show", "--notification", first, "--dismiss-after", "nan"}, fake(), 2, "--dismiss-after"},
      {{"show", "--notification", first, "--now", "yesterday"}, fake(), 2, "yesterday"},
      {{"show"}, fake(), 2, "--notification"},
      {{"respond"}, fake(), 2, "--action"},
      {{}, fake(), 2, "subcommand"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    SCOPED_TRACE(line);
    const RunResult r = run(c.args, c.factory);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.output.is_null()) << r.output;
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
  }
}

}  // namespace
}  // namespace platform
