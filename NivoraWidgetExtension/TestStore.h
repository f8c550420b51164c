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

  // Runs the widget extension's command line in process, as the phone OS would start it, and
  // gives back its JSON document; the device it configures is put back afterwards.
  static platform::json::Json runExtension(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "NivoraWidgetExtension");
    std::ostringstream out, err;
    const platform::DeviceSettings saved = platform::Device::current();
    const int status =
        platform::runWidgetBundle(NivoraWidgetBundle{platform::HTTPClient::sharedOnFirstUse()},
                                  static_cast<int>(arguments.size()), arguments.data(), out, err);
    platform::Device::configure(saved);
    EXPECT_EQ(status, 0) << err.str();
    return status == 0 ? platform::json::Json::parse(out.str()) : platform::json::Json();
  }

  platform::testing::ScopedAppGroups root_;
};

}  // namespace nivora::testing
