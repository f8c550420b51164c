#include "NivoraUI/TouchViews.h"

#include <gtest/gtest.h>

#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace nivora {
namespace {

using namespace std::chrono_literals;
using platform::CGAffineTransform;
using platform::CGRect;
using platform::UIView;

// The device, and with it the main run loop, on a clock the test moves.
struct TestClock {
  void advance(platform::Duration by) {
    clock->advance(by);
    platform::RunLoop::main().runOnce();
  }
  const std::shared_ptr<platform::SimulatedClock> clock =
      std::make_shared<platform::SimulatedClock>(
          platform::Date(), platform::Clock::TimePoint() + std::chrono::seconds(500));
  const platform::Device::Override device{clock};
};

const CGAffineTransform kPressed = CGAffineTransform::scale(0.95, 0.95);

TEST(ResponsiveButtonTest, AQuickTapShowsTheWholePressInThenSpringsBack) {
  TestClock clock;
  auto button = UIView::make<ResponsiveButton>(CGRect{0, 0, 100, 44});
  button->setHighlighted(true);
  EXPECT_TRUE(button->animatingHighlight);
  EXPECT_EQ(button->transform(), kPressed);
  clock.advance(50ms);
  button->setHighlighted(false);  // released halfway through the press-in: nothing yet
  EXPECT_EQ(button->transform(), kPressed);
  EXPECT_NEAR(button->layer()->presentation().transform.a, 0.975, 1e-9);  // still going in
  clock.advance(60ms);  // the press-in ends and the release follows
  EXPECT_FALSE(button->animatingHighlight);
  EXPECT_EQ(button->transform(), CGAffineTransform{});
  clock.advance(200ms);
  EXPECT_EQ(button->layer()->presentation().transform, CGAffineTransform{});
  EXPECT_TRUE(button->layer()->animationKeys().empty());
}

TEST(ResponsiveButtonTest, HeldThenReleasedAfterThePressInReturnsAtOnce) {
  TestClock clock;
  auto button = UIView::make<ResponsiveButton>(CGRect{0, 0, 100, 44});
  button->setHighlighted(true);
  clock.advance(500ms);  // held: stays pressed in
  EXPECT_EQ(button->transform(), kPressed);
  EXPECT_FALSE(button->animatingHighlight);
  button->setHighlighted(false);
  EXPECT_EQ(button->transform(), CGAffineTransform{});
}

TEST(ResponsiveButtonTest, TouchesThroughTheWindowAndDisabling) {
  TestClock clock;
  platform::UIScreen::select("iphone-15");
  auto window = UIView::make<platform::UIWindow>();
  auto button = UIView::make<ResponsiveButton>(CGRect{10, 10, 100, 44});
  window->addSubview(button);
  window->touchDown({20, 20});
  EXPECT_EQ(button->transform(), kPressed);
  window->touchUp({20, 20});
  clock.advance(200ms);
  EXPECT_EQ(button->transform(), CGAffineTransform{});
  button->setEnabled(false);
  EXPECT_EQ(button->alpha(), 0.3);
  window->touchDown({20, 20});  // a disabled button is not pressed
  EXPECT_EQ(button->transform(), CGAffineTransform{});
  button->setEnabled(true);
  EXPECT_EQ(button->alpha(), 1);
}

TEST(WellTappableImageViewTest, TakesTouchesFortyPointsAround) {
  auto view = UIView::make<WellTappableImageView>(CGRect{0, 0, 20, 20});
  const struct {
    platform::CGPoint point;
    bool inside;
  } cases[] = {{{-40, -40}, true}, {{60, 60}, true},  {{10, 10}, true},
               {{61, 0}, false},   {{0, -41}, false}, {{-40.5, 0}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(view->pointInside(c.point, nullptr), c.inside) << c.point.x << "," << c.point.y;
  }
  // Through the hit test: a tap next to the view, inside its superview, reaches it.
  platform::UIScreen::select("iphone-15");
  auto window = UIView::make<platform::UIWindow>();
  auto card = UIView::make<UIView>(CGRect{0, 0, 200, 200});
  auto icon = UIView::make<WellTappableImageView>(CGRect{100, 100, 20, 20});
  icon->setUserInteractionEnabled(true);
  window->addSubview(card);
  card->addSubview(icon);
  EXPECT_EQ(window->hitTest({70, 70}, nullptr), icon);
  EXPECT_EQ(window->hitTest({50, 50}, nullptr), card);
}

}  // namespace
}  // namespace nivora
