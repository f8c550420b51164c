#include "tools/appgroup/AppGroupCommand.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NivoraWidgetExtension/Affirmations/AffirmationsTimelineProvider.h"
#include "NivoraWidgetExtension/Localization.h"
#include "NivoraWidgetExtension/Records/WidgetAffirmationModel.h"
#include "NivoraWidgetExtension/Records/WidgetCalendarData.h"
#include "NivoraWidgetExtension/SharedStore.h"
#include "NivoraWidgetExtension/Transits/TransitsTimelineProvider.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/testing/TestSupport.h"

namespace nivora::tools {
namespace {

namespace fs = std::filesystem;

using platform::testing::CommandRun;

class AppGroupCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    setenv("NIVORA_APP_GROUPS_DIR", root_.c_str(), 1);
    unsetenv("NIVORA_WIDGET_APP_GROUP");
    unsetenv("NIVORA_PUSH_APP_GROUP");
  }
  void TearDown() override { unsetenv("NIVORA_APP_GROUPS_DIR"); }

  static CommandRun run(const std::vector<std::string>& arguments) {
    return platform::testing::runCommand(runAppGroup, "appgroup", arguments);
  }

  // Each command line ends with `status` and one line on standard error, printing nothing else.
  static void expectEachFails(const std::vector<std::vector<std::string>>& cases, int status) {
    for (const auto& arguments : cases) {
      SCOPED_TRACE(::testing::PrintToString(arguments));
      const CommandRun outcome = run(arguments);
      EXPECT_EQ(outcome.status, status);
      EXPECT_TRUE(outcome.out.empty()) << outcome.out;
      EXPECT_EQ(outcome.err.rfind("appgroup: ", 0), 0u) << outcome.err;
      EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    }
  }

  platform::ScopedTemporaryDirectory scratch_{"nivora-appgroup"};
  const fs::path temporary_ = scratch_.path();
  const fs::path root_ = temporary_ / "groups";
};

TEST_F(AppGroupCommandTest, WrittenValuesReadBackAsTypedJson) {
  const fs::path binary = temporary_ / "image.bin";
  std::ofstream(binary, std::ios::binary) << std::string("\x89PNG\0\xff", 6);
  const fs::path json = temporary_ / "records.json";
  std::ofstream(json, std::ios::binary) << R"([{"date":0}])";
  struct Case {
    std::vector<std::string> value;
    std::string read;
  } cases[] = {
      {{"--data-text", R"([{"a":"é"}])"},
       R"({"type":"data","value":"[{\"a\":\"é\"}]","encoding":"utf8"})"},
      {{"--data", "@" + json.string()},
       R"({"type":"data","value":"[{\"date\":0}]","encoding":"utf8"})"},
      {{"--data", "@" + binary.string()},
       R"({"type":"data","value":"iVBORwD/","encoding":"base64"})"},
      {{"--data-text", ""}, R"({"type":"data","value":"","encoding":"utf8"})"},
      {{"--string", "fr"}, R"({"type":"string","value":"fr"})"},
      {{"--string", "\xff"}, "{\"type\":\"string\",\"value\":\"\xef\xbf\xbd\"}"},
      {{"--integer=-9223372036854775808"}, R"({"type":"integer","value":-9223372036854775808})"},
      {{"--double", "1.5"}, R"({"type":"double","value":1.5})"},
      {{"--bool", "false"}, R"({"type":"bool","value":false})"},
      {{"--date", "2024-05-10T23:00:00.250+02:00"},
       R"({"type":"date","value":"2024-05-10T21:00:00.25Z"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    std::vector<std::string> write = {"write", "group.test", "key"};
    write.insert(write.end(), c.value.begin(), c.value.end());
    const CommandRun written = run(write);
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_TRUE(written.err.empty());
    const CommandRun read = run({"read", "group.test", "key"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, c.read + "\n");
  }
}

TEST_F(AppGroupCommandTest, ListDeleteAndReadOfAnAbsentKey) {
  ASSERT_EQ(run({"write", "group.test", "b", "--integer", "3"}).status, 0);
  ASSERT_EQ(run({"write", "group.test", "a", "--date", "2001-01-01T00:00:00Z"}).status, 0);
  CommandRun list = run({"list", "group.test"});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(
      list.out,
      R"({"group":"group.test","keys":[{"key":"a","type":"date"},{"key":"b","type":"integer"}]})"
      "\n");

  CommandRun removed = run({"delete", "group.test", "b"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.out, "{\"group\":\"group.test\",\"key\":\"b\"}\n");
  EXPECT_EQ(run({"delete", "group.test", "b"}).status, 0) << "deleting again is fine";

  expectEachFails({{"read", "group.test", "b"}}, 1);
  EXPECT_EQ(run({"list", "group.never"}).out, "{\"group\":\"group.never\",\"keys\":[]}\n");
  EXPECT_FALSE(fs::exists(root_ / "group.never")) << "reading creates no suite";
}

TEST_F(AppGroupCommandTest, AliasesNameTheConfiguredSuites) {
  setenv("NIVORA_WIDGET_APP_GROUP", "group.custom.widgets", 1);
  struct Case {
    const char* alias;
    const char* suite;
  } cases[] = {{"widgets", "group.custom.widgets"},
               {"push", "group.nivora.push"},
               {"standard", "NivoraWidgetExtension.standard"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    const CommandRun written = run({"write", c.alias, "WidgetSavedLocaleKey", "--string", c.alias});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, std::string("{\"group\":\"") + c.suite +
                               "\",\"key\":\"WidgetSavedLocaleKey\",\"type\":\"string\"}\n");
    auto suite = platform::UserDefaults::open(c.suite);
    ASSERT_TRUE(suite.ok()) << suite.error();
    EXPECT_EQ((*suite)->string("WidgetSavedLocaleKey"), c.alias);
  }
  auto standard = platform::UserDefaults::openStandard("NivoraWidgetExtension");
  ASSERT_TRUE(standard.ok());
  EXPECT_EQ((*standard)->string("WidgetSavedLocaleKey"), "standard");
  unsetenv("NIVORA_WIDGET_APP_GROUP");
}

TEST_F(AppGroupCommandTest, RequestsThatCannotBeServedExitWithOne) {
  fs::create_directories(root_ / "group.damaged");
  const std::string garbage = "not a database";
  std::ofstream(root_ / "group.damaged" / "defaults.sqlite") << garbage;
  const std::vector<std::vector<std::string>> cases = {
      {"read", "group.test", "missing"},
      {"read", "../escape", "k"},
      {"write", "a/b", "k", "--string", "v"},
      {"read", "group.damaged", "k"},
      {"write", "group.damaged", "k", "--string", "v"},
      {"list", "group.damaged"},
      {"write", "group.test", "k", "--data", "@" + (temporary_ / "no-such-file").string()},
      {"write", "group.test", "k", "--data", "@" + temporary_.string()},
      {"read", "group.\xff\xfe", "k"},
      {"write", "group.\xc3", "k", "--string", "v"},
  };
  expectEachFails(cases, 1);
  EXPECT_NE(run({"read", "caf\xe9", "k"}).err.find("is not valid UTF-8"), std::string::npos);
  EXPECT_FALSE(fs::exists(root_ / "group.test")) << "a refused write creates no suite";
  EXPECT_FALSE(fs::exists(temporary_ / "escape"));
  std::ifstream damaged(root_ / "group.damaged" / "defaults.sqlite");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(damaged), {}), garbage);
}

TEST_F(AppGroupCommandTest, MalformedCommandLinesExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"read", "group.test"},
      {"read", "group.test", "k", "extra"},
      {"list"},
      {"write", "group.test", "k"},
      {"write", "group.test", "k", "--string", "a", "--integer", "1"},
      {"write", "group.test", "k", "--data", "file-without-at"},
      {"write", "group.test", "k", "--colour", "red"},
      {"write", "group.test", "k", "--integer", "12x"},
      {"write", "group.test", "k", "--integer", "9223372036854775808"},
      {"write", "group.test", "k", "--double", "1,5"},
      {"write", "group.test", "k", "--double", "nan"},
      {"write", "group.test", "k", "--bool", "yes"},
      {"write", "group.test", "k", "--date", "2024-13-01T00:00:00Z"},
      {"write", "group.test", "k", "--date", "yesterday\nand today"},
  };
  expectEachFails(cases, 2);
  EXPECT_FALSE(fs::exists(root_));
}

// What seed-demo stores, read back the way the widget extension reads it.
TEST_F(AppGroupCommandTest, SeedDemoStoresWhatTheWidgetsRead) {
  const CommandRun seeded =
      run({"seed-demo", "--from", "2024-01-08", "--days", "7", "--time-zone", "Australia/Brisbane",
           "--language", "de", "--pictures", "http://127.0.0.1:8080/p/"});
  ASSERT_EQ(seeded.status, 0) << seeded.err;
  EXPECT_TRUE(seeded.err.empty()) << seeded.err;
  const auto summary = platform::json::parse(seeded.out);
  ASSERT_TRUE(summary) << seeded.out;
  EXPECT_EQ((*summary)["from"].get<std::string>(), "2024-01-08");
  EXPECT_EQ((*summary)["to"].get<std::string>(), "2024-01-14");
  EXPECT_EQ((*summary)["timeZone"].get<std::string>(), "Australia/Brisbane");
  ASSERT_EQ((*summary)["keys"].size(), 6u);
  EXPECT_EQ((*summary)["keys"][0]["records"].get<int>(), 7);

  platform::Device::Override device(platform::parseISO8601("2024-01-10T03:00:00Z").value(),
                                    "Australia/Brisbane", "en_US");
  const auto calendar = readStoredArray<WidgetCalendarData>(SharedStoreKey::calendarDatesWidgetData,
                                                            WidgetCalendarData::decode);
  ASSERT_TRUE(calendar);
  ASSERT_EQ(calendar->size(), 7u);
  EXPECT_EQ(calendar->front().date, "2024-01-08");
  EXPECT_EQ(platform::toISO8601(calendar->front().from), "2024-01-08T00:00:00Z");
  EXPECT_EQ(calendar->at(4).moonDay, 1);
  // Written in the saved language: names from the widgets' tables, the main app's own texts.
  EXPECT_EQ(calendar->at(3).moonPhaseTitle, "Neumond");
  EXPECT_EQ((*summary)["moonEvent"]["eventType"].get<std::string>(), "full_moon");
  EXPECT_EQ((*summary)["moonEvent"]["eventTitle"].get<std::string>(), "Vollmond im Löwen");

  auto store = SharedStore();
  ASSERT_TRUE(store);
  const auto transits = TransitsTimelineProvider::loadTransits(*store);
  ASSERT_FALSE(transits.empty());
  EXPECT_TRUE(std::any_of(transits.begin(), transits.end(), [](const WidgetTransitData& t) {
    return t.id == "pluto-enters-aquarius-2024-01-21" && t.title == "Pluto im Wassermann";
  }));

  const auto affirmations = readStoredArray<WidgetAffirmationModel>(
      SharedStoreKey::affirmationsWidgetData, WidgetAffirmationModel::decode);
  ASSERT_TRUE(affirmations);
  ASSERT_EQ(affirmations->size(), 10u);
  EXPECT_EQ(affirmations->front().imageName, "http://127.0.0.1:8080/p/affirmation-01.png");
  EXPECT_EQ(affirmations->front().text, "Ich vertraue dem Rhythmus meines Lebens.");
  // Local midnight of the first day in Brisbane (UTC+10).
  EXPECT_EQ(platform::toISO8601(firstAffirmationLoadDate()), "2024-01-07T14:00:00Z");
  // The first day is day 0 of the rotation; the 10th is day 2.
  const auto today = currentAffirmation();
  ASSERT_TRUE(today);
  EXPECT_EQ(today->id, 3);

  EXPECT_EQ(savedLanguageCode(), "de");
  EXPECT_EQ(standardSavedLanguageCode(), "de");
}

TEST_F(AppGroupCommandTest, SeedDemoStartsTodayInTheZoneAndWritesAgainOverItself) {
  // 20:00 UTC on the 8th is the 9th in Brisbane.
  for (int pass = 0; pass < 2; ++pass) {
    const CommandRun seeded = run({"seed-demo", "--now", "2024-01-08T20:00:00Z", "--time-zone",
                                   "Australia/Brisbane", "--days", "1"});
    ASSERT_EQ(seeded.status, 0) << seeded.err;
    const auto summary = platform::json::parse(seeded.out);
    ASSERT_TRUE(summary) << seeded.out;
    EXPECT_EQ((*summary)["from"].get<std::string>(), "2024-01-09");
    EXPECT_EQ((*summary)["language"].get<std::string>(), "en");
  }
  const CommandRun read = run({"read", "widgets", "firstWidgetAffirmationLoadDate"});
  EXPECT_EQ(read.out, R"({"type":"date","value":"2024-01-08T14:00:00Z"})"
                      "\n");
  const CommandRun picture = run({"read", "widgets", "affirmationsWidgetData"});
  EXPECT_NE(picture.out.find("http://127.0.0.1:9/nivora-demo/affirmation-01.png"),
            std::string::npos);
}

TEST_F(AppGroupCommandTest, SeedDemoRefusesBadOptionsAndWritesNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"seed-demo", "--days", "0"},
      {"seed-demo", "--days", "401"},
      {"seed-demo", "--days", "seven"},
      {"seed-demo", "--from", "2024-02-30"},
      {"seed-demo", "--from", "08/01/2024"},
      {"seed-demo", "--from", "1850-01-01"},
      {"seed-demo", "--from", "2198-12-01", "--days", "31"},
      {"seed-demo", "--from", "2198-12-31", "--days", "400"},
      {"seed-demo", "--now", "2300-01-01T00:00:00Z"},
      {"seed-demo", "--time-zone", "Mars/Olympus_Mons"},
      {"seed-demo", "--now", "yesterday"},
      {"seed-demo", "--language", ""},
      {"seed-demo", "--pictures", "ftp://example.com/p"},
      {"seed-demo", "extra"},
  };
  expectEachFails(cases, 2);
  EXPECT_FALSE(fs::exists(root_));
}

TEST_F(AppGroupCommandTest, SeedDemoIntoAStoreThatCannotBeOpenedExitsWithOne) {
  fs::create_directories(root_ / "group.nivora.widgets");
  std::ofstream(root_ / "group.nivora.widgets" / "defaults.sqlite") << "not a database";
  expectEachFails({{"seed-demo", "--from", "2024-01-08", "--days", "1"}}, 1);
  std::ifstream damaged(root_ / "group.nivora.widgets" / "defaults.sqlite");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(damaged), {}), "not a database");
}

TEST_F(AppGroupCommandTest, HelpIsNotAnError) {
  const CommandRun help = run({"write", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--data-text"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace nivora::tools
