#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/render/FontSet.h"
#include "platform/uikit/CGContext.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/ViewRendering.h"
#include "platform/uikit/internal/TestViews.h"

// fontconfig leaks a few patterns when several processes build its cache at the same moment.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace platform {
namespace {

using namespace std::chrono_literals;
using uikit_internal::TestScreen;
using RGBA = ui::RenderedImage::RGBA;

// The device, and with it the main run loop, on a clock the test moves.
struct TestClock {
  ~TestClock() { RunLoop::main().runOnce(); }
  void advance(Duration by) {
    clock->advance(by);
    RunLoop::main().runOnce();
  }
  const std::shared_ptr<SimulatedClock> clock =
      std::make_shared<SimulatedClock>(Date(), Clock::TimePoint() + std::chrono::seconds(1000));
  const Device::Override device{clock};
};

TEST(HitTestTest, TouchesReachTheFrontmostInteractiveView) {
  TestScreen screen;
  auto back = UIView::make<UIView>(CGRect{0, 0, 200, 200});
  auto front = UIView::make<UIView>(CGRect{50, 50, 100, 100});
  auto scaled = UIView::make<UIView>(CGRect{0, 0, 20, 20});
  back->accessibilityIdentifier = "back";
  front->accessibilityIdentifier = "front";
  scaled->accessibilityIdentifier = "scaled";
  screen.window->addSubview(back);
  back->addSubview(front);
  front->addSubview(scaled);
  scaled->setTransform(CGAffineTransform::scale(2, 2));  // covers -10...30 of front
  struct Case {
    CGPoint point;
    const char* hit;
  } cases[] = {{{10, 10}, "back"},
               {{100, 100}, "front"},
               {{51, 51}, "scaled"},
               {{79, 79}, "scaled"},
               {{81, 81}, "front"},
               {{300, 300}, ""},
               // The scaled view reaches outside its superview, where touches do not look.
               {{45, 45}, "back"}};
  for (const auto& c : cases) {
    auto hit = screen.window->hitTest(c.point, nullptr);
    const std::string name = hit ? hit->accessibilityIdentifier : "";
    EXPECT_EQ(name, c.hit) << c.point.x << "," << c.point.y;
  }
  front->setUserInteractionEnabled(false);
  EXPECT_EQ(screen.window->hitTest({100, 100}, nullptr), back);
  front->setUserInteractionEnabled(true);
  front->setHidden(true);
  EXPECT_EQ(screen.window->hitTest({100, 100}, nullptr), back);
}

TEST(GestureTest, TapRecognisersFireForTheirTapCount) {
  TestScreen screen;
  auto view = UIView::make<UIView>(CGRect{0, 0, 100, 100});
  auto inner = UIView::make<UIView>(CGRect{10, 10, 20, 20});
  screen.window->addSubview(view);
  view->addSubview(inner);
  int singles = 0, doubles = 0;
  auto single = std::make_shared<UITapGestureRecognizer>([&](UIGestureRecognizer&) { ++singles; });
  auto twice = std::make_shared<UITapGestureRecognizer>([&](UIGestureRecognizer&) { ++doubles; });
  twice->numberOfTapsRequired = 2;
  view->addGestureRecognizer(single);
  view->addGestureRecognizer(twice);
  screen.window->sendTap({15, 15});  // on the subview: the superview's recogniser gets it
  screen.window->sendTap({50, 50}, 2);
  EXPECT_EQ(singles, 1);
  EXPECT_EQ(doubles, 1);
  single->setEnabled(false);
  screen.window->sendTap({50, 50});
  EXPECT_EQ(singles, 1);
}

TEST(ControlTest, PressesHighlightAndReleasesInsideSendActions) {
  TestScreen screen;
  auto button = UIView::make<UIButton>(CGRect{10, 10, 100, 44});
  button->setTitle("Open");
  screen.window->addSubview(button);
  std::vector<std::string> events;
  button->addAction(UIControlEvent::touchDown, [&](UIControl& c) {
    events.push_back(c.isHighlighted() ? "down highlighted" : "down");
  });
  button->addAction(UIControlEvent::touchUpInside, [&](UIControl&) { events.push_back("inside"); });
  button->addAction(UIControlEvent::touchUpOutside,
                    [&](UIControl&) { events.push_back("outside"); });
  screen.window->touchDown({20, 20});
  EXPECT_TRUE(button->isHighlighted());
  screen.window->touchUp({20, 20});
  EXPECT_FALSE(button->isHighlighted());
  screen.window->touchDown({20, 20});
  screen.window->touchUp({300, 300});
  button->setEnabled(false);
  screen.window->touchDown({20, 20});
  screen.window->touchUp({20, 20});
  EXPECT_EQ(events, (std::vector<std::string>{"down highlighted", "inside", "down highlighted",
                                              "outside"}));
}

TEST(AnimationTest, ModelValuesChangeAtOnceAndCompletionsWaitForTheClock) {
  TestClock clock;
  auto view = UIView::make<UIView>(CGRect{0, 0, 10, 10});
  std::vector<bool> completions;
  UIView::animate(
      1.0, 0.5, {AnimationCurve::linear},
      [&] {
        view->setAlpha(0);
        view->setTransform(CGAffineTransform::scale(0.5, 0.5));
      },
      [&](bool finished) { completions.push_back(finished); });
  EXPECT_EQ(view->alpha(), 0);
  EXPECT_EQ(view->transform(), CGAffineTransform::scale(0.5, 0.5));
  EXPECT_EQ(view->layer()->presentation().opacity, 1);  // the delay has not passed
  clock.advance(1s);                                    // halfway through
  EXPECT_NEAR(view->layer()->presentation().opacity, 0.5, 1e-9);
  EXPECT_NEAR(view->layer()->presentation().transform.a, 0.75, 1e-9);
  EXPECT_TRUE(completions.empty());
  clock.advance(600ms);
  EXPECT_EQ(completions, std::vector<bool>{true});
  EXPECT_TRUE(view->layer()->animationKeys().empty());
  EXPECT_EQ(view->layer()->presentation().opacity, 0);
  // Outside a block a view's changes do not animate.
  view->setAlpha(1);
  EXPECT_TRUE(view->layer()->animationKeys().empty());
}

TEST(AnimationTest, ImplicitActionsOnPlainLayersUnlessDisabled) {
  TestClock clock;
  auto host = UIView::make<UIView>(CGRect{0, 0, 10, 10});
  auto layer = std::make_shared<CALayer>();
  host->layer()->addSublayer(layer);
  layer->setOpacity(0.7);  // never on screen yet: no animation
  EXPECT_TRUE(layer->animationKeys().empty());
  makeDisplayList(*host);
  layer->setOpacity(0.5);
  EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"opacity"});
  clock.advance(1s);
  EXPECT_TRUE(layer->animationKeys().empty());
  CATransaction::begin();
  CATransaction::setDisableActions(true);
  layer->setBounds({0, 0, 10, 10});
  CATransaction::commit();
  EXPECT_TRUE(layer->animationKeys().empty());
  EXPECT_FALSE(CATransaction::disableActions());
}

TEST(LayerTest, RedrawsOnlyWhenAskedOrResized) {
  auto layer = std::make_shared<CAGradientLayer>();
  layer->setColors({UIColor{1, 0, 0, 1}, UIColor{0, 0, 1, 1}});
  layer->setBounds({0, 0, 10, 10});
  layer->displayIfNeeded();
  layer->displayIfNeeded();
  EXPECT_EQ(layer->displayCount(), 1);
  layer->setPosition({5, 5});  // moving is not resizing
  layer->displayIfNeeded();
  EXPECT_EQ(layer->displayCount(), 1);
  layer->setBounds({0, 0, 10, 11});
  layer->displayIfNeeded();
  EXPECT_EQ(layer->displayCount(), 2);
}

TEST(RenderTest, LayersDrawWithCornersBordersClippingAndOpacity) {
  TestScreen screen;
  auto root = UIView::make<UIView>(CGRect{0, 0, 100, 100});
  root->setBackgroundColor(UIColor{1, 1, 1, 1});
  auto card = UIView::make<UIView>(CGRect{10, 10, 80, 80});
  card->setBackgroundColor(UIColor{0, 0, 1, 1});
  card->layer()->setCornerRadius(20);
  card->setClipsToBounds(true);
  card->layer()->setBorderWidth(4);
  card->layer()->setBorderColor(UIColor{1, 0, 0, 1});
  auto overflow = UIView::make<UIView>(CGRect{60, 60, 60, 60});  // clipped by the card
  overflow->setBackgroundColor(UIColor{0, 1, 0, 1});
  auto faded = UIView::make<UIView>(CGRect{0, 90, 10, 10});
  faded->setBackgroundColor(UIColor{0, 0, 0, 1});
  faded->setAlpha(0.5);
  root->addSubview(card);
  card->addSubview(overflow);
  root->addSubview(faded);
  auto image = renderView(*root, 2);
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(image->bitmap.width, 200);
  const struct {
    ui::Point at;
    RGBA color;
  } probes[] = {
      {{50, 50}, {0, 0, 255, 255}},      // the card
      {{11, 11}, {255, 255, 255, 255}},  // outside the rounded corner
      {{50, 11.5}, {255, 0, 0, 255}},    // the border, on top
      {{80, 80}, {0, 255, 0, 255}},      // the subview, inside the card
      {{95, 95}, {255, 255, 255, 255}},  // the subview's part outside the card: clipped
      {{5, 95}, {128, 128, 128, 255}},   // half-transparent black on white
  };
  for (const auto& p : probes) {
    const RGBA c = image->pixelAt(p.at);
    EXPECT_NEAR(c.red, p.color.red, 2) << p.at.x << "," << p.at.y;
    EXPECT_NEAR(c.green, p.color.green, 2) << p.at.x << "," << p.at.y;
    EXPECT_NEAR(c.blue, p.color.blue, 2) << p.at.x << "," << p.at.y;
  }
}

TEST(RenderTest, LabelsAndImagesDrawTheirContent) {
  TestScreen screen;
  auto root = UIView::make<UIView>(CGRect{0, 0, 200, 100});
  auto label = UIView::make<UILabel>(CGRect{0, 0, 200, 40});
  label->setText("Full moon");
  label->setFont(UIFont{"Roobert-SemiBold", 24});
  label->setTextColor(UIColor{1, 0, 0, 1});
  label->setTextAlignment(NSTextAlignment::center);
  auto picture = UIImage::render({10, 20}, 1, [](CGContext& c) {
    c.fill(CGRect{0, 0, 10, 20}, UIColor{0, 0, 1, 1});
  });
  ASSERT_TRUE(picture);
  auto imageView = UIView::make<UIImageView>(CGRect{0, 50, 200, 50});
  imageView->setContentMode(UIViewContentMode::scaleAspectFit);
  imageView->setImage(picture);
  root->addSubview(label);
  root->addSubview(imageView);
  EXPECT_EQ(imageView->intrinsicContentSize(), (CGSize{10, 20}));
  auto image = renderView(*root, 1);
  ASSERT_TRUE(image.ok()) << image.error();
  int red = 0, blue = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      const RGBA c = image->pixelAt({x + 0.5, y + 0.5});
      if (c.alpha > 200 && c.red > 200 && c.blue < 50) {
        ++red;
        EXPECT_LT(y, 40);
        EXPECT_GT(x, 40);  // centred
        EXPECT_LT(x, 160);
      }
      if (c.alpha > 200 && c.blue > 200 && c.red < 50) {
        ++blue;
        // Aspect fit: 25 x 50 points in the middle of the image view.
        EXPECT_GE(x, 87);
        EXPECT_LE(x, 112);
      }
    }
  }
  EXPECT_GT(red, 50);
  EXPECT_NEAR(blue, 25 * 50, 60);
}

// The horizontal extent (points) of the opaque ink of a picture drawn at scale 1.
std::pair<double, double> inkColumns(const ui::RenderedImage& image) {
  double left = 1e9, right = -1e9;
  for (int y = 0; y < image.bitmap.height; ++y) {
    for (int x = 0; x < image.bitmap.width; ++x) {
      if (image.pixelAt({x + 0.5, y + 0.5}).alpha < 64) continue;
      left = std::min<double>(left, x);
      right = std::max<double>(right, x + 1);
    }
  }
  return {left, right};
}

TEST(RenderTest, LabelsAlignRightToLeftParagraphsByTheirDirection) {
  TestScreen screen;
  const struct {
    NSTextAlignment alignment;
    double left, right;  // where the ink must start and end, within 2 points; -1: anywhere
  } cases[] = {
      {NSTextAlignment::natural, -1, 200},    // a Hebrew paragraph starts at the right
      {NSTextAlignment::justified, -1, 200},  // drawn as natural
      {NSTextAlignment::left, 0, -1},
      {NSTextAlignment::right, -1, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    auto label = UIView::make<UILabel>(CGRect{0, 0, 200, 40});
    label->setText("ירח מלא בסרטן");
    label->setFont(UIFont{"Roobert-SemiBold", 17});
    label->setTextAlignment(c.alignment);
    auto image = renderView(*label, 1);
    ASSERT_TRUE(image.ok()) << image.error();
    const auto [left, right] = inkColumns(*image);
    ASSERT_LT(left, right) << "nothing drawn";
    EXPECT_LT(right - left, 150);  // one short line
    if (c.left >= 0) {
      EXPECT_NEAR(left, c.left, 2);
    }
    if (c.right >= 0) {
      EXPECT_NEAR(right, c.right, 2);
    }
  }
}

TEST(LabelTest, LineFeedsCountAgainstTheNumberOfLines) {
  TestScreen screen;
  auto heightOf = [](const std::string& text, int lines) {
    auto label = UIView::make<UILabel>(CGRect{0, 0, 200, 100});
    label->setText(text);
    label->setFont(UIFont{"Roobert-SemiBold", 17});
    label->setNumberOfLines(lines);
    return label->intrinsicContentSize().height;
  };
  const double one = heightOf("Full Moon", 1);
  EXPECT_GT(one, 0);
  EXPECT_EQ(heightOf("Full Moon\nin Cancer", 1), one);
  EXPECT_EQ(heightOf("Full Moon\u2028in Cancer", 1), one);
  EXPECT_EQ(heightOf("Full\nMoon\nin Cancer", 2), heightOf("Full\nMoon", 2));
  EXPECT_GT(heightOf("Full\nMoon", 2), one);
}

// A label of a long unbroken run (a stored or pushed title) costs the text library what its lines
// shown cost, however long the text, and draws as its first 250 characters do.
TEST(LabelTest, LongTextsCostWhatTheirLinesShownCost) {
  TestScreen screen;
  const auto fonts = ui::FontSet::shared();
  ASSERT_TRUE(fonts);
  for (const int lines : {1, 2, 0}) {
    SCOPED_TRACE(lines);
    auto draw = [&](size_t length, size_t& work) {
      auto label = UIView::make<UILabel>(CGRect{0, 0, 361, 120});
      label->setText(std::string(length, 'A'));
      label->setFont(UIFont{"Roobert-SemiBold", 17});
      label->setTextColor(UIColor{1, 1, 1, 1});
      label->setNumberOfLines(lines);
      const size_t before = fonts->codePointsLaidOut();
      const CGSize size = label->intrinsicContentSize();
      auto image = renderView(*label, 2);
      work = fonts->codePointsLaidOut() - before;
      EXPECT_TRUE(image.ok());
      return std::pair(size, image.ok() ? image->bitmap.pixels : std::vector<uint32_t>());
    };
    size_t shortWork = 0, work = 0, longWork = 0;  // code points laid out
    const auto shorter = draw(250, shortWork);
    const auto whole = draw(4000, work);
    const auto longer = draw(8000, longWork);
    EXPECT_GT(work, 0u);
    EXPECT_EQ(longWork, work);
    EXPECT_EQ(longer, whole);
    if (lines == 2) {
      // Unwrapped or without a limit, the intrinsic size is that of the part that can show.
      EXPECT_EQ(whole.first, shorter.first);
    }
    EXPECT_TRUE(whole.second == shorter.second);
  }
}

TEST(FormatTest, PointsPrintShortAndNeverOverflow) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{16, "16"},       {-0.0, "0"},       {20.5, "20.5"},      {100.0 / 3, "33.3333"},
               {-8.25, "-8.25"}, {1e300, "1e+300"}, {-1e300, "-1e+300"}, {NAN, "nan"},
               {INFINITY, "inf"}};
  for (const auto& c : cases) EXPECT_EQ(formatPoints(c.value), c.text) << c.value;
  auto view = UIView::make<UIView>();
  view->accessibilityIdentifier = "v";
  EXPECT_EQ(view->widthAnchor().equalToConstant(1e300)->description(), "v.width == 1e+300");
}

}  // namespace
}  // namespace platform
