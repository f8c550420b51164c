#include "platform/foundation/UUID.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace platform {
namespace {

TEST(UUIDTest, IsAnUpperCaseVersion4UUID) {
  const std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  for (int i = 0; i < 200; ++i) {
    const std::string uuid = makeUUIDString();
    ASSERT_TRUE(std::regex_match(uuid, shape)) << uuid;
  }
}

TEST(UUIDTest, EveryCallGivesANewOne) {
  std::set<std::string> seen;
  for (int i = 0; i < 10000; ++i) seen.insert(makeUUIDString());
  EXPECT_EQ(seen.size(), 10000u);
}

TEST(UUIDTest, RandomBitsVaryInEveryPosition) {
  // Over many identifiers every hexadecimal position except the fixed version digit changes.
  const std::string first = makeUUIDString();
  std::vector<bool> changed(first.size(), false);
  for (int i = 0; i < 500; ++i) {
    const std::string next = makeUUIDString();
    for (size_t p = 0; p < next.size(); ++p) changed[p] = changed[p] || next[p] != first[p];
  }
  for (size_t p = 0; p < first.size(); ++p) {
    const bool fixed = first[p] == '-' || p == 14;
    EXPECT_EQ(changed[p], !fixed) << "position " << p;
  }
}

}  // namespace
}  // namespace platform
