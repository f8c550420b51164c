#include "platform/uikit/solver/internal/Chunked.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace platform::uikit_internal {
namespace {

// Across block boundaries (16, 48, 112, ... 2032, then every 1024): every element keeps its index
// and its address, and truncated slots come back as new.
TEST(ChunkedTest, GrowsByBlocksWithoutMovingElements) {
  Chunked<std::size_t> table;
  std::vector<const std::size_t*> addresses;
  for (std::size_t i = 0; i < 5000; ++i) {
    table.emplace_back() = i * 7;
    addresses.push_back(&table[i]);
  }
  ASSERT_EQ(table.size(), 5000u);
  for (std::size_t i = 0; i < 5000; ++i) {
    EXPECT_EQ(table[i], i * 7) << i;
    EXPECT_EQ(&table[i], addresses[i]) << i;
  }
  table.truncate(47);
  EXPECT_EQ(table.size(), 47u);
  EXPECT_EQ(table[46], 46u * 7);
  EXPECT_EQ(table.emplace_back(), 0u);
  EXPECT_EQ(&table[47], addresses[47]);
}

}  // namespace
}  // namespace platform::uikit_internal
