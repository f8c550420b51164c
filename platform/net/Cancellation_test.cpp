#include "platform/net/Cancellation.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

TEST(Cancellation, CopiesShareOneSignal) {
  const CancellationToken token;
  const CancellationToken copy = token;
  EXPECT_FALSE(copy.isCancelled());
  token.cancel();
  EXPECT_TRUE(copy.isCancelled());
  EXPECT_FALSE(CancellationToken().isCancelled());
}

TEST(Cancellation, ScopesBindATokenToTheirThreadAndNest) {
  EXPECT_FALSE(CancellationToken::current());
  const CancellationToken outer, inner;
  {
    const CancellationScope outerScope(outer);
    {
      const CancellationScope innerScope(inner);
      inner.cancel();
      ASSERT_TRUE(CancellationToken::current());
      EXPECT_TRUE(CancellationToken::current()->isCancelled());
    }
    ASSERT_TRUE(CancellationToken::current());
    EXPECT_FALSE(CancellationToken::current()->isCancelled());  // the outer one again
    bool otherThreadSeesOne = true;
    std::thread([&] { otherThreadSeesOne = CancellationToken::current().has_value(); }).join();
    EXPECT_FALSE(otherThreadSeesOne);
  }
  EXPECT_FALSE(CancellationToken::current());
}

}  // namespace
}  // namespace platform
