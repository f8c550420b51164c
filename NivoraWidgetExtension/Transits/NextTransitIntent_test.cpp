#include "NivoraWidgetExtension/Transits/NextTransitIntent.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "NivoraWidgetExtension/NivoraWidgetBundle.h"
#include "NivoraWidgetExtension/TestStore.h"
#include "platform/defaults/FaultInjectionDefaultsEnv.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "platform/widgetkit/WidgetBundleRunner.h"

namespace nivora {
namespace {

class NextTransitIntentTest : public testing::TestStore {
 protected:
  static int64_t counter() {
    return SharedStore()->integer(SharedStoreKey::transitsWidgetPagerCounter);
  }
  static std::set<std::string> listing(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(NextTransitIntentTest, EachPressAddsOneFromWhateverIsStored) {
  const struct {
    std::optional<int64_t> stored;
    int64_t after;
  } cases[] = {{std::nullopt, 1}, {6, 7}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    if (c.stored)
      put(SharedStoreKey::transitsWidgetPagerCounter, *c.stored);
    else
      ASSERT_TRUE(SharedStore()->remove(SharedStoreKey::transitsWidgetPagerCounter).ok());
    EXPECT_TRUE(NextTransitIntent{}.perform().ok());
    EXPECT_EQ(counter(), c.after);
  }
}

TEST_F(NextTransitIntentTest, PressesFromSeveralProcessesAtOnceAreAllCounted) {
  constexpr int kProcesses = 4;
  constexpr int kPresses = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < kPresses; ++i) failures += NextTransitIntent{}.perform().ok() ? 0 : 1;
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(counter(), kProcesses * kPresses);
}

// A press that cannot be counted changes nothing and makes the host say so: status 1 and the
// reason on standard error, never "{}".
TEST_F(NextTransitIntentTest, AStoreThatCannotBeOpenedCountsNothingAndSaysSo) {
  struct Case {
    const char* name;
    const char* group;     // the app group the extension is set to
    std::string contents;  // of its suite file; none for no file
    bool folder;           // the suite file's path is a folder
    const char* reason;    // expected in the reason
  } cases[] = {
      {"garbage file", "group.garbage", "not a database", false, "cannot be opened"},
      {"database header then garbage", "group.header",
       std::string("SQLite format 3\0", 16) + std::string(4080, '\x7f'), false, "cannot be opened"},
      {"folder in place of the file", "group.folder", "", true, "cannot be opened"},
      {"identifier with a path separator", "group/../../escape", "", false, "path separator"},
      {"identifier naming no folder", "..", "", false, "not a name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScopedEnvironment group("NIVORA_WIDGET_APP_GROUP", c.group);
    const std::filesystem::path file = root_.path() / c.group / "defaults.sqlite";
    if (c.folder) {
      std::filesystem::create_directories(file);
    } else if (!c.contents.empty()) {
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << c.contents;
    }
    const auto before = std::filesystem::exists(root_.path() / c.group)
                            ? std::optional(listing(root_.path() / c.group))
                            : std::nullopt;

    const platform::Status pressed = NextTransitIntent{}.perform();
    ASSERT_FALSE(pressed.ok());
    EXPECT_EQ(pressed.error().rfind("nothing was counted: ", 0), 0u) << pressed.error();
    EXPECT_NE(pressed.error().find(c.reason), std::string::npos) << pressed.error();

    const platform::testing::CommandRun run = runExtensionCommand({"intent", "NextTransitIntent"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("nothing was counted"), std::string::npos) << run.err;

    if (!c.contents.empty()) {
      std::ifstream in(file, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.contents);
    }
    if (before) {
      EXPECT_EQ(listing(root_.path() / c.group), *before) << "nothing was created";
    }
  }
  EXPECT_FALSE(std::filesystem::exists(root_.path().parent_path() / "escape"));
}

// The increment is all or nothing: whichever step of the store fails, the counter keeps its value
// and the press is reported as not counted; once the store works again presses count from there.
TEST_F(NextTransitIntentTest, APressIsCountedWholeOrNotAtAll) {
  struct Case {
    const char* name;
    platform::SuiteCall call;
    platform::Error error;
  } cases[] = {
      {"disk full", platform::SuiteCall::put, platform::FaultInjectionDefaultsEnv::diskFull()},
      {"locked past the wait", platform::SuiteCall::begin,
       platform::FaultInjectionDefaultsEnv::stillLocked()},
      {"commit refused", platform::SuiteCall::commit,
       platform::FaultInjectionDefaultsEnv::diskFull()},
      {"read error", platform::SuiteCall::read, platform::FaultInjectionDefaultsEnv::readError()},
      {"read-only file", platform::SuiteCall::create,
       platform::Error{"cannot be written: attempt to write a readonly database"}},
  };
  put(SharedStoreKey::transitsWidgetPagerCounter, int64_t{6});
  int64_t expected = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::FaultInjectionDefaultsEnv faults(platform::sqliteDefaultsEnv());
    platform::ScopedDefaultsEnv scoped(faults);
    faults.fail(c.call, c.error);
    const platform::Status pressed = NextTransitIntent{}.perform();
    ASSERT_FALSE(pressed.ok());
    EXPECT_EQ(pressed.error(), "nothing was counted: the shared store " + c.error.message);
    faults.clear();
    EXPECT_EQ(counter(), expected);
    EXPECT_TRUE(NextTransitIntent{}.perform().ok());
    EXPECT_EQ(counter(), ++expected);
  }
}

TEST_F(NextTransitIntentTest, TheRunnerPerformsItByName) {
  put(SharedStoreKey::transitsWidgetPagerCounter, int64_t{41});
  const platform::testing::CommandRun run = runExtensionCommand({"intent", "NextTransitIntent"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "{}\n");
  EXPECT_EQ(counter(), 42);
}

}  // namespace
}  // namespace nivora
