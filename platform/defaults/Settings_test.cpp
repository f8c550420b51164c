#include "platform/defaults/Settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/foundation/ScopedEnvironment.h"

namespace platform {
namespace {

TEST(Settings, SettingUsesTheVariableOnlyWhenSetAndNotEmpty) {
  struct Case {
    const char* value;
    const char* expected;
  } cases[] = {{nullptr, "group.default"}, {"", "group.default"}, {"group.other", "group.other"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
    ScopedEnvironment variable("NIVORA_TEST_SETTING", c.value);
    EXPECT_EQ(setting("NIVORA_TEST_SETTING", "group.default"), c.expected);
  }
}

TEST(Settings, AppGroupsRootFallsBackFromOverrideToXdgToHome) {
  struct Case {
    const char* name;
    const char* override;
    const char* xdgDataHome;
    const char* expected;
  } cases[] = {
      {"override wins", "/srv/groups", "/xdg", "/srv/groups"},
      {"empty override is unset", "", "/xdg", "/xdg/nivora/app-groups"},
      {"xdg data home", nullptr, "/xdg", "/xdg/nivora/app-groups"},
      {"relative xdg is ignored", nullptr, "relative/xdg",
       "/home/u/.local/share/nivora/app-groups"},
      {"home", nullptr, nullptr, "/home/u/.local/share/nivora/app-groups"},
  };
  ScopedEnvironment home("HOME", "/home/u");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnvironment root("NIVORA_APP_GROUPS_DIR", c.override);
    ScopedEnvironment xdg("XDG_DATA_HOME", c.xdgDataHome);
    EXPECT_EQ(appGroupsRoot(), std::filesystem::path(c.expected));
  }
}

}  // namespace
}  // namespace platform
