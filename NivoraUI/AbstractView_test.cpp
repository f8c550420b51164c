/*
 * Exercises AbstractView through views made by UIView::make, since that is where the construction
 * hooks run. Most cases pair an observed view with a plain follower view: makeObserverAndAdd gives
 * the follower's own observer an action, and setBounds on the observed view then fires it. The
 * followers are kept in locals because registration is weak, so releasing one ends its
 * notifications. The remaining cases drive WeakCollection directly from several threads and check
 * that an interface file naming AbstractView fails to load.
 */
#include "NivoraUI/AbstractView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "NivoraUI/ToolkitInterfaceClasses.h"
#include "platform/uikit/InterfaceFile.h"
#include "platform/uikit/UILabel.h"

namespace nivora {
namespace {

using platform::CGRect;
using platform::UIView;

// Records the order of the construction hooks and whether configure's subviews exist when the
// constraints are set up.
class ProbeView : public AbstractView {
 public:
  using AbstractView::AbstractView;
  // The title is created here, not in the constructor, so its presence in setupConstraints()
  // proves that configure() ran first.
  void configure() override {
    calls.push_back("configure");
    title = UIView::make<platform::UILabel>();
    addSubview(title);
  }
  void setupConstraints() override {
    // The null test keeps this from dereferencing an empty title if the hooks ever ran in the
    // opposite order; the log would then say "alone".
    calls.push_back(title && title->superview().get() == this ? "setupConstraints with title"
                                                              : "setupConstraints alone");
  }
  std::vector<std::string> calls;
  std::shared_ptr<platform::UILabel> title;
};

TEST(AbstractViewTest, ConstructionRunsConfigureThenConstraintsOnTheSubclass) {
  auto view = UIView::make<ProbeView>(CGRect{0, 0, 10, 10});
  // A virtual call made from the base constructor would reach only the empty base hooks, so two
  // entries here also show that the hooks run after ProbeView is complete.
  EXPECT_EQ(view->calls, (std::vector<std::string>{"configure", "setupConstraints with title"}));
  EXPECT_FALSE(view->translatesAutoresizingMaskIntoConstraints());
  EXPECT_EQ(view->frame(), (CGRect{0, 0, 10, 10}));
}

TEST(AbstractViewTest, ObserversSeeEveryBoundsWriteWithTheNewBounds) {
  auto observed = UIView::make<AbstractView>(CGRect{});
  auto follower = UIView::make<UIView>();
  std::vector<CGRect> seen;
  observed->makeObserverAndAdd(*follower, [&](UIView& view, CGRect bounds) {
    EXPECT_EQ(&view, observed.get());
    EXPECT_EQ(view.bounds(), bounds);  // the action reads the new bounds
    seen.push_back(bounds);
  });
  observed->setBounds({0, 0, 100, 40});
  observed->setBounds({0, 0, 100, 40});  // the same rectangle notifies again
  observed->setFrame({5, 5, 50, 20});    // frames go through the bounds
  // Three writes give three entries, and the frame's origin (5, 5) does not reach the bounds,
  // which stay at (0, 0) with the new size.
  EXPECT_EQ(seen, (std::vector<CGRect>{{0, 0, 100, 40}, {0, 0, 100, 40}, {0, 0, 50, 20}}));
}

// A view has a single observer of its own, so the second makeObserverAndAdd replaces the action
// instead of adding one, and three registrations still count as one entry.
TEST(AbstractViewTest, SameObserverTwiceAndTheLatestActionWin) {
  auto observed = UIView::make<AbstractView>(CGRect{});
  auto follower = UIView::make<UIView>();
  int first = 0, second = 0;
  observed->makeObserverAndAdd(*follower, [&](UIView&, CGRect) { ++first; });
  observed->makeObserverAndAdd(*follower, [&](UIView&, CGRect) { ++second; });
  observed->addObserver(asAbstractViewObserver(*follower));
  observed->setBounds({0, 0, 1, 1});
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(observed->observerEntries(), 1u);
  // An absent action is allowed and skipped.
  observed->makeObserverAndAdd(*follower, nullptr);
  observed->setBounds({0, 0, 2, 2});
  EXPECT_EQ(second, 1);
}

TEST(AbstractViewTest, ReleasedObserversAreDroppedAndNeverCalled) {
  auto observed = UIView::make<AbstractView>(CGRect{});
  int calls = 0;
  {
    auto follower = UIView::make<UIView>();
    observed->makeObserverAndAdd(*follower, [&](UIView&, CGRect) { ++calls; });
    EXPECT_EQ(observed->observerEntries(), 1u);
  }
  // The follower and its observer died with the block, but the dead entry stays until this write
  // compacts the collection, which takes the count from 1 to 0.
  observed->setBounds({0, 0, 3, 3});
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(observed->observerEntries(), 0u);
  // The observed view never keeps an observer alive.
  auto follower = UIView::make<UIView>();
  std::weak_ptr<AbstractViewObserver> weak = asAbstractViewObserver(*follower);
  // The pointer from lock() lives only for this statement, which leaves the follower as the
  // observer's sole owner.
  observed->addObserver(weak.lock());
  follower.reset();
  EXPECT_TRUE(weak.expired());
}

TEST(AbstractViewTest, ActionsMayRegisterObserversWhileBeingCalled) {
  auto observed = UIView::make<AbstractView>(CGRect{});
  auto first = UIView::make<UIView>(), second = UIView::make<UIView>();
  int secondCalls = 0;
  observed->makeObserverAndAdd(*first, [&](UIView& view, CGRect) {
    // The cast holds because the view passed to an action is the observed AbstractView itself. On
    // the second write this registers the same observer again, so secondCalls rises by one, not
    // two.
    static_cast<AbstractView&>(view).makeObserverAndAdd(*second,
                                                        [&](UIView&, CGRect) { ++secondCalls; });
  });
  observed->setBounds({0, 0, 4, 4});  // the snapshot was taken before the new registration
  EXPECT_EQ(secondCalls, 0);
  observed->setBounds({0, 0, 5, 5});
  EXPECT_EQ(secondCalls, 1);
}

TEST(WeakCollectionTest, ConcurrentAddsCompactionsAndSnapshots) {
  WeakCollection<int> collection;
  std::vector<std::shared_ptr<int>> kept;
  for (int i = 0; i < 64; ++i) kept.push_back(std::make_shared<int>(i));
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 300; ++round) {
        // With 300 rounds over 64 objects each thread adds every kept object at least four times,
        // so the final count of 64 also proves that duplicates collapse.
        collection.add(kept[(t * 16 + round) % kept.size()]);
        auto temporary = std::make_shared<int>(-1);
        collection.add(temporary);  // released at once: compactions drop it
        if (round % 3 == 0) collection.compact();
        for (const auto& object : collection.snapshot()) EXPECT_TRUE(object);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // The last compaction inside a thread is at round 297, so the temporaries of rounds 298 and 299
  // may still be listed as dead entries until this call.
  collection.compact();
  EXPECT_EQ(collection.count(), kept.size());
  EXPECT_EQ(collection.snapshot().size(), kept.size());
}

TEST(AbstractViewTest, InterfaceFilesCannotMakeCodeOnlyViews) {
  registerToolkitInterfaceClasses();
  auto loaded = platform::loadInterface(
      R"({"views":{"id":"root","class":"UIView","subviews":[{"id":"x","class":"AbstractView"}]}})");
  // Asserted, not merely expected, because the next check reads the error of a failed load.
  ASSERT_FALSE(loaded.ok());
  EXPECT_NE(loaded.error().find("AbstractView is built in code only"), std::string::npos)
      << loaded.error();
}

}  // namespace
}  // namespace nivora
