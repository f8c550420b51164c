#include "NivoraWidgetExtension/Transits/NextTransitIntent.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "NivoraWidgetExtension/NivoraWidgetBundle.h"
#include "NivoraWidgetExtension/TestStore.h"
#include "platform/widgetkit/WidgetBundleRunner.h"

namespace nivora {
namespace {

class NextTransitIntentTest : public testing::TestStore {
 protected:
  static int64_t counter() {
    return SharedStore()->integer(SharedStoreKey::transitsWidgetPagerCounter);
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

TEST_F(NextTransitIntentTest, AnUnreadableSuiteIsLeftAloneAndThePressStillSucceeds) {
  const std::filesystem::path suite = root_.path() / WidgetAppGroup();
  std::filesystem::create_directories(suite);
  std::ofstream(suite / "defaults.sqlite") << "not a database";
  ASSERT_EQ(SharedStore(), nullptr);
  EXPECT_TRUE(NextTransitIntent{}.perform().ok());
  std::ifstream in(suite / "defaults.sqlite");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a database");
}

TEST_F(NextTransitIntentTest, TheRunnerPerformsItByName) {
  put(SharedStoreKey::transitsWidgetPagerCounter, int64_t{41});
  const char* argv[] = {"NivoraWidgetExtension", "intent", "NextTransitIntent"};
  std::ostringstream out, err;
  EXPECT_EQ(platform::runWidgetBundle(NivoraWidgetBundle{}, std::size(argv), argv, out, err), 0)
      << err.str();
  EXPECT_EQ(out.str(), "{}\n");
  EXPECT_EQ(counter(), 42);
}

}  // namespace
}  // namespace nivora
