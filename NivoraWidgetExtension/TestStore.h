#pragma once
// Test fixture: a fresh, empty app-group root for the duration of one test, with helpers that
// write the values the main app would write. Tests only.

#include <gtest/gtest.h>

#include <string>

#include "NivoraWidgetExtension/SharedStore.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "platform/foundation/TemporaryDirectory.h"

namespace nivora::testing {

class TestStore : public ::testing::Test {
 protected:
  void put(std::string_view key, const platform::PropertyListValue& value) {
    auto store = platform::UserDefaults::open(WidgetAppGroup());
    ASSERT_TRUE(store.ok()) << store.error();
    ASSERT_TRUE((*store)->set(key, value).ok());
  }
  void putJson(std::string_view key, const std::string& json) {
    put(key, platform::PropertyListValue(platform::Data(json.begin(), json.end())));
  }
  void putStandard(std::string_view key, const platform::PropertyListValue& value) {
    auto store = platform::UserDefaults::openStandard(kWidgetExtensionIdentifier);
    ASSERT_TRUE(store.ok()) << store.error();
    ASSERT_TRUE((*store)->set(key, value).ok());
  }

  platform::ScopedTemporaryDirectory root_;
  platform::ScopedEnvironment groups_{"NIVORA_APP_GROUPS_DIR", root_.path().c_str()};
};

}  // namespace nivora::testing
