#pragma once
// Test fixture: a fresh, empty app-group root for the duration of one test, with helpers that
// write the values the main app would write. Tests only.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "NivoraWidgetExtension/NivoraWidgetBundle.h"
#include "NivoraWidgetExtension/SharedStore.h"
#include "platform/foundation/Device.h"
#include "platform/testing/TestSupport.h"
#include "platform/widgetkit/WidgetBundleRunner.h"

namespace nivora::testing {

class TestStore : public ::testing::Test {
 protected:
  void put(std::string_view key, const platform::PropertyListValue& value) {
    platform::testing::put(platform::UserDefaults::open(WidgetAppGroup()), key, value);
  }
  void putJson(std::string_view key, const std::string& json) {
    put(key, platform::testing::jsonData(json));
  }
  void putStandard(std::string_view key, const platform::PropertyListValue& value) {
    platform::testing::put(platform::UserDefaults::openStandard(kWidgetExtensionIdentifier), key,
                           value);
  }

  // Runs the widget extension's command line in process, as the phone OS would start it; the
  // device it configures is put back afterwards.
  static platform::testing::CommandRun runExtensionCommand(const std::vector<std::string>& args) {
    return platform::testing::runCommand(
        [](int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
          return platform::runWidgetBundle(
              NivoraWidgetBundle{platform::HTTPClient::sharedOnFirstUse()}, argc, argv, out, err);
        },
        "NivoraWidgetExtension", args);
  }

  // As runExtensionCommand, for a request that must be served: its JSON document.
  static platform::json::Json runExtension(const std::vector<std::string>& args) {
    const platform::testing::CommandRun run = runExtensionCommand(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.status == 0 ? platform::json::Json::parse(run.out) : platform::json::Json();
  }

  platform::testing::ScopedAppGroups root_;
};

}  // namespace nivora::testing
