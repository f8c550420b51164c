#include "platform/widgetkit/WidgetBundleRunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/foundation/Device.h"
#include "platform/foundation/FaultInjectionFileSystem.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/testing/TestSupport.h"

namespace platform {
namespace {

using json::Json;

// Answers from the device clock; the snapshot and timeline complete on another thread, as a
// provider that downloads would.
class FakeProvider final : public AnyTimelineProvider {
 public:
  AnyTimelineEntry placeholder(const TimelineProviderContext& context) const override {
    return {Device::now(),
            {{"family", widgetFamilyName(context.family)}, {"preview", context.isPreview}},
            [] { return ui::Text("Hello").widgetURL("widget://fake"); }};
  }
  void getSnapshot(const TimelineProviderContext& context,
                   std::function<void(AnyTimelineEntry)> completion) const override {
    std::thread([=, this] { completion(placeholder(context)); }).detach();
  }
  void getTimeline(const TimelineProviderContext& context,
                   std::function<void(Timeline<AnyTimelineEntry>)> completion) const override {
    const Date now = Device::now();
    // These entries carry no view, so --render cannot draw them.
    Timeline<AnyTimelineEntry> timeline{
        {{now, {{"n", 1}}, nullptr}, {now.addingSeconds(60.5), {{"n", 2}}, nullptr}},
        TimelineReloadPolicy::after(now.addingSeconds(3600))};
    std::thread([timeline, completion] { completion(timeline); }).detach();
  }
};

// A Live Activity record pair: attributes {"name": text}, state {"count": integer}.
struct FakeAttributes {
  static constexpr std::string_view typeName = "FakeAttributes";
  struct ContentState {
    int64_t count = 0;
    static Expected<ContentState> decode(const Json& value) {
      json::ObjectReader r(value, "ContentState");
      ContentState state{r.integer("count")};
      return r.finish(state);
    }
    Json encode() const { return {{"count", count}}; }
  };
  std::string name;
  static Expected<FakeAttributes> decode(const Json& value) {
    json::ObjectReader r(value, "FakeAttributes");
    FakeAttributes attributes{r.string("name")};
    return r.finish(attributes);
  }
  Json encode() const { return {{"name", name}}; }
};
using FakeContext = ActivityViewContext<FakeAttributes>;

ActivityConfiguration fakeActivity() {
  return ActivityConfiguration::of<FakeAttributes>(
      "fake",
      [](const FakeContext& context) {
        return ui::Text(context.attributes.name).frame(std::nullopt, 50).widgetURL("widget://lock");
      },
      [](const FakeContext& context) {
        DynamicIsland island;
        island.expanded = {{DynamicIslandExpandedRegion::Position::bottom, 0,
                            ui::Text(std::to_string(context.state.count)).frame(20, 90)}};
        island.compactLeading = ui::Color::white();
        island.compactTrailing = ui::Text("T").frame(30, 10).widgetURL("widget://island");
        island.minimal = ui::Text("M");
        return island;
      },
      [](const FakeContext& context) {
        return Json{{"stale", context.isStale}, {"count", context.state.count}};
      });
}

class FakeBundle final : public WidgetBundle {
 public:
  std::vector<WidgetConfiguration> body() const override {
    StaticConfiguration small("Small", std::make_shared<FakeProvider>());
    small.configurationDisplayName("Small one").supportedFamilies({WidgetFamily::systemSmall});
    StaticConfiguration bare("Bare", nullptr);
    bare.supportedFamilies({WidgetFamily::systemSmall, WidgetFamily::systemMedium});
    return {{"SmallWidget", small}, {"BareWidget", bare}, {"Activity", fakeActivity()}};
  }
  std::vector<AppIntentRegistration> intents() const override {
    return {{"Count", "Count",
             [] {
               ++performed;
               return Status::success();
             }},
            {"Broken", "Broken", [] { return Status(Error{"disk full"}); }}};
  }
  static inline int performed = 0;
};

using platform::testing::CommandRun;

// The runner on the fake bundle, started as "runner args...".
CommandRun run(const std::vector<const char*>& args) {
  return platform::testing::runCommand(
      [](int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
        return runWidgetBundle(FakeBundle{}, argc, argv, out, err);
      },
      "runner", {args.begin(), args.end()});
}

TEST(WidgetBundleRunner, ServesTheThreeProviderRequests) {
  CommandRun placeholder = run({"placeholder", "--kind", "Small", "--now", "2024-05-10T21:00:00Z"});
  ASSERT_EQ(placeholder.status, 0) << placeholder.err;
  EXPECT_EQ(Json::parse(placeholder.out),
            Json::parse(R"({"kind":"Small","family":"systemSmall","entries":[{"date":
              "2024-05-10T21:00:00Z","viewModel":{"family":"systemSmall","preview":true}}]})"));

  CommandRun snapshot = run({"--now", "2024-05-10T21:00:00Z", "snapshot", "--kind", "Small"});
  ASSERT_EQ(snapshot.status, 0) << snapshot.err;
  EXPECT_EQ(Json::parse(snapshot.out)["entries"].size(), 1u);
  EXPECT_FALSE(Json::parse(snapshot.out).contains("policy"));

  CommandRun timeline = run({"timeline", "--kind", "Small", "--now", "2024-05-10T21:00:00Z"});
  ASSERT_EQ(timeline.status, 0) << timeline.err;
  const Json doc = Json::parse(timeline.out);
  EXPECT_EQ(doc["entries"][1]["date"], "2024-05-10T21:01:00.5Z");
  EXPECT_EQ(doc["entries"][1]["viewModel"]["n"], 2);
  EXPECT_EQ(doc["policy"], Json::parse(R"({"after":"2024-05-10T22:00:00Z"})"));
}

TEST(WidgetBundleRunner, PerformsAnAppIntentByNameOncePerRun) {
  const int before = FakeBundle::performed;
  CommandRun done = run({"intent", "Count"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(Json::parse(done.out), Json::object());
  EXPECT_EQ(FakeBundle::performed, before + 1);

  const struct {
    std::vector<const char*> args;
    int status;
    const char* errorPart;
  } cases[] = {
      {{"intent", "Nope"}, 1, "no app intent named Nope"},
      {{"intent", "Broken"}, 1, "intent Broken failed: disk full"},
      {{"intent"}, 2, "name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.errorPart);
    CommandRun r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
  }
  EXPECT_EQ(FakeBundle::performed, before + 1);
}

TEST(WidgetBundleRunner, CatalogueListsEveryConfigurationInOrder) {
  CommandRun catalogue = run({"catalogue"});
  ASSERT_EQ(catalogue.status, 0) << catalogue.err;
  const Json widgets = Json::parse(catalogue.out)["widgets"];
  ASSERT_EQ(widgets.size(), 3u);
  EXPECT_EQ(widgets[0]["displayName"], "Small one");
  EXPECT_EQ(widgets[0]["families"], Json::parse(R"(["systemSmall"])"));
  EXPECT_EQ(widgets[0]["contentMarginsDisabled"], false);
  EXPECT_TRUE(widgets[2]["kind"].is_null());
}

TEST(WidgetBundleRunner, ExitStatusSaysWhyARequestFailed) {
  const struct {
    std::vector<const char*> args;
    int status;
    const char* errorPart;
  } cases[] = {
      {{"timeline", "--kind", "Nope"}, 1, "no home-screen widget of kind Nope"},
      {{"timeline", "--kind", "Small", "--family", "systemMedium"}, 1, "does not support"},
      {{"timeline", "--kind", "Bare"}, 1, "no timeline provider"},
      {{"timeline", "--kind", "Small", "--family", "systemLarge"}, 1, "does not support"},
      {{"timeline", "--kind", "Small", "--family", "systemHuge"}, 2, "unknown widget family"},
      {{"placeholder", "--kind", "Small", "--render", "/tmp", "--scale", "4"}, 2, "--scale"},
      {{"placeholder", "--kind", "Small", "--render", "/tmp", "--device", "nokia-3310"},
       2,
       "unknown device"},
      {{"timeline"}, 2, "--kind"},
      {{}, 2, "subcommand"},
      {{"frobnicate"}, 2, ""},
      {{"catalogue", "--now", "yesterday"}, 2, "not an ISO-8601 instant"},
      {{"catalogue", "--time-zone", "Mars/Olympus"}, 2, "unknown time zone"},
      {{"catalogue", "--locale", ""}, 2, "empty locale"},
      // A Live Activity whose records do not decode cannot be presented.
      {{"activity", "nope", "--attributes", "{}", "--state", "{}"}, 2, "(known: fake)"},
      {{"activity", "fake", "--attributes", R"({"name":"x"})"}, 2, "--state"},
      {{"activity", "fake", "--attributes", "{", "--state", "{}"}, 1, "--attributes: not JSON"},
      {{"activity", "fake", "--attributes", "{}", "--state", R"({"count":1})"},
       1,
       "attributes do not decode"},
      {{"activity", "fake", "--attributes", R"({"name":7})", "--state", R"({"count":1})"},
       1,
       "attributes do not decode"},
      {{"activity", "fake", "--attributes", R"({"name":"x"})", "--state", R"({"count":"1"})"},
       1,
       "content state does not decode"},
      {{"activity", "fake", "--attributes", "@/no/such/file", "--state", "{}"},
       1,
       "--attributes: cannot read /no/such/file"},
      {{"activity", "fake", "--attributes", R"({"name":"x"})", "--state", R"({"count":1})",
        "--device", "nokia-3310"},
       2,
       "unknown device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.errorPart);
    CommandRun r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
  }
}

// A folder for the pictures that cannot be made fails the request before anything is drawn,
// saying which folder and why.
TEST(WidgetBundleRunner, ARenderFolderThatCannotBeMadeFailsTheRequest) {
  ScopedTemporaryDirectory dir;
  const std::filesystem::path folder = dir.path() / "pictures";
  FaultInjectionFileSystem faults(realFileSystem());
  faults.fail(FileCall::createDirectories, EACCES, folder);
  ScopedFileSystem scoped(faults);
  CommandRun r = run({"timeline", "--kind", "Small", "--render", folder.c_str()});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_NE(r.err.find("--render: cannot create " + folder.string() + ": Permission denied\n"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(WidgetBundleRunner, RendersEachEntryAtTheFamilysSizeOnTheDevice) {
  ScopedTemporaryDirectory dir;
  CommandRun r = run({"placeholder", "--kind", "Small", "--render", dir.path().c_str(), "--scale",
                      "1", "--device", "iphone-se", "--now", "2024-05-10T21:00:00Z"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json render = Json::parse(r.out)["entries"][0]["render"];
  EXPECT_EQ(render["file"], (dir.path() / "Small-systemSmall-placeholder-01.png").string());
  EXPECT_TRUE(std::filesystem::exists(render["file"].get<std::string>()));
  EXPECT_EQ(render["width"], 148);
  EXPECT_EQ(render["height"], 148);
  EXPECT_EQ(render["tapTargets"], Json::parse(R"([{"x":0,"y":0,"width":148,"height":148,
                                                 "url":"widget://fake"}])"));
  // The timeline's entries have no view: the request cannot be served as asked.
  CommandRun timeline = run({"timeline", "--kind", "Small", "--render", dir.path().c_str()});
  EXPECT_EQ(timeline.status, 1);
  EXPECT_NE(timeline.err.find("no view"), std::string::npos) << timeline.err;
}

TEST(WidgetBundleRunner, PresentsALiveActivityFromItsRecords) {
  CommandRun r = run({"activity", "fake", "--attributes", R"({"name":"Moon","extra":1})", "--state",
                      R"({"count":2})", "--stale"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json document = Json::parse(r.out);
  EXPECT_EQ(document["type"], "Activity");
  EXPECT_EQ(document["attributesType"], "FakeAttributes");
  EXPECT_EQ(document["isStale"], true);
  EXPECT_EQ(document["attributes"], Json::parse(R"({"name":"Moon"})"));
  EXPECT_EQ(document["values"], Json::parse(R"({"stale":true,"count":2})"));
  const Json presentations = document["presentations"];
  // The lock screen is as tall as its content on the iPhone 15's 393-point screen.
  EXPECT_EQ(presentations["lockScreen"]["width"], 361);
  EXPECT_EQ(presentations["lockScreen"]["height"], 50);
  EXPECT_EQ(presentations["lockScreen"]["tapTargets"],
            Json::parse(R"([{"x":0,"y":0,"width":361,"height":50,"url":"widget://lock"}])"));
  EXPECT_EQ(presentations["expanded"]["width"], 371);
  // The camera band at the top, spacing, the bottom region, the inset below.
  EXPECT_EQ(presentations["expanded"]["height"], 37 + 4 + 90 + 16);
  EXPECT_TRUE(presentations["expanded"]["tapTargets"].empty());
  // A colour has no ideal width: the compact slot is as narrow as the island is high.
  EXPECT_EQ(presentations["compactLeading"]["width"], 37);
  EXPECT_EQ(presentations["compactTrailing"]["width"], 30 + 12);
  EXPECT_EQ(presentations["compactTrailing"]["tapTargets"][0]["url"], "widget://island");
  EXPECT_EQ(presentations["minimal"]["width"], 37);
  EXPECT_EQ(presentations["minimal"]["height"], 37);
}

TEST(WidgetBundleRunner, DrawsEveryPresentationOfALiveActivity) {
  ScopedTemporaryDirectory dir;
  const auto attributes = dir.path() / "attributes.json";
  std::ofstream(attributes) << R"({"name":"Moon"})";
  const std::string attributesArgument = "@" + attributes.string();
  CommandRun r = run({"activity", "fake", "--attributes", attributesArgument.c_str(), "--state",
                      R"({"count":1})", "--render", dir.path().c_str(), "--scale", "1", "--device",
                      "iphone-15-plus"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json presentations = Json::parse(r.out)["presentations"];
  EXPECT_EQ(presentations["lockScreen"]["width"], 430 - 32);
  for (const char* name :
       {"lock-screen", "expanded", "compact-leading", "compact-trailing", "minimal"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / (std::string("fake-") + name + ".png")));
  }
  EXPECT_EQ(presentations["minimal"]["file"], (dir.path() / "fake-minimal.png").string());
}

TEST(WidgetBundleRunner, DeviceOptionsReachTheProviders) {
  CommandRun r = run({"placeholder", "--kind", "Small", "--now", "2024-01-01T00:00:00+02:00",
                      "--time-zone", "Asia/Kolkata", "--locale", "fr_CA"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out)["entries"][0]["date"], "2023-12-31T22:00:00Z");
}

}  // namespace
}  // namespace platform
