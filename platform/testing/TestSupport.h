#pragma once
// What tests of the programs share: a fresh app-group root for one test, values stored the way
// the main app stores them, and a file's bytes. Tests only.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/defaults/PropertyListValue.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Expected.h"
#include "platform/foundation/FileContents.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "platform/foundation/TemporaryDirectory.h"

namespace platform::testing {

// A fresh, empty folder that NIVORA_APP_GROUPS_DIR names while the object lives (the variable
// is put back after). Check ok() before use.
class ScopedAppGroups {
 public:
  explicit ScopedAppGroups(std::string_view prefix = "app-groups")
      : root_(prefix), variable_("NIVORA_APP_GROUPS_DIR", root_.path().c_str()) {}

  bool ok() const { return root_.ok(); }
  const std::filesystem::path& path() const { return root_.path(); }

 private:
  ScopedTemporaryDirectory root_;
  ScopedEnvironment variable_;
};

// Stores `value` under `key` in an opened store (UserDefaults::open or openStandard); a store
// that did not open or a failed write fails the test.
inline void put(const Expected<std::unique_ptr<UserDefaults>>& store, std::string_view key,
                const PropertyListValue& value) {
  ASSERT_TRUE(store.ok()) << store.error();
  ASSERT_TRUE((*store)->set(key, value).ok()) << key;
}

// A JSON text as the data value the main app stores records in.
inline PropertyListValue jsonData(std::string_view json) {
  return PropertyListValue(Data(json.begin(), json.end()));
}

// The bytes of a file; empty when it cannot be read, so a test compares what it expects.
inline std::string fileBytes(const std::filesystem::path& file) {
  return readFile(file, size_t{1} << 30).bytes;
}

}  // namespace platform::testing
