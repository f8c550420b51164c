#include "NivoraUI/LayoutHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "NivoraUI/NivoraStackViews.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/ui/Drawing.h"
#include "platform/uikit/CGContext.h"
#include "platform/uikit/LayoutLog.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRendering.h"

// fontconfig leaks a few patterns when several processes build its cache at the same moment.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace nivora {
namespace {

using platform::CGRect;
using platform::NSLayoutAttribute;
using platform::NSLayoutConstraint;
using platform::NSLayoutRelation;
using platform::UIView;
using V = PositionContraint<_VerticalAxis>;
using H = PositionContraint<_HorizontalAxis>;

// A top can be bound only to a vertical position, a leading edge only to a horizontal one.
template <typename From, typename To>
concept Bindable = requires(UIView& view, From from, To to) {
  nivora::bind(view, from, to, view);
};
static_assert(Bindable<V, V> && Bindable<H, H>);
static_assert(!Bindable<V, H> && !Bindable<H, V>);
// Only the six static positions exist.
static_assert(!std::is_constructible_v<V, PositionKind>);
static_assert(!std::is_constructible_v<H, PositionKind>);

struct Fixture {
  Fixture() {
    parent = UIView::make<UIView>(CGRect{0, 0, 200, 100});
    child = UIView::make<UIView>();
    autolayout(*child);
    parent->addSubview(child);
  }
  std::shared_ptr<UIView> parent, child;
};

struct Expected {
  NSLayoutAttribute attribute;
  double constant;
};
void expectConstraints(const std::vector<ConstraintRef>& made, const std::vector<Expected>& want) {
  ASSERT_EQ(made.size(), want.size());
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(made[i]->description());
    EXPECT_EQ(made[i]->firstAttribute(), want[i].attribute);
    EXPECT_EQ(made[i]->secondAttribute(), want[i].attribute);
    EXPECT_EQ(made[i]->constant(), want[i].constant);
    EXPECT_TRUE(made[i]->isActive());
    EXPECT_EQ(made[i]->priority(), 1000);
  }
}

TEST(LayoutHelpersTest, VocabularyConstants) {
  const struct {
    ConstriantsToIgnore option;
    int raw;
  } options[] = {{ConstriantsToIgnore::top, 1},      {ConstriantsToIgnore::bottom, 2},
                 {ConstriantsToIgnore::leading, 4},  {ConstriantsToIgnore::trailing, 8},
                 {ConstriantsToIgnore::width, 16},   {ConstriantsToIgnore::height, 32},
                 {ConstriantsToIgnore::vertical, 3}, {ConstriantsToIgnore::horizontal, 12}};
  for (const auto& o : options) EXPECT_EQ(o.option.rawValue, o.raw);
  EXPECT_TRUE(ConstriantsToIgnore::vertical.contains(ConstriantsToIgnore::bottom));
  EXPECT_FALSE(ConstriantsToIgnore::vertical.contains(ConstriantsToIgnore::leading));
  EXPECT_EQ(V::top.kind, PositionKind::top);
  EXPECT_EQ(H::centerX.kind, PositionKind::centerX);
  const struct {
    ConstraintType type;
    NSLayoutRelation relation;
  } relations[] = {{ConstraintType::equal, NSLayoutRelation::equal},
                   {ConstraintType::greaterThanOrEqual, NSLayoutRelation::greaterThanOrEqual},
                   {ConstraintType::lessThanOrEqual, NSLayoutRelation::lessThanOrEqual}};
  Fixture f;
  for (const auto& r : relations) {
    auto c = nivora::bind(*f.child, V::bottom, V::top, *f.parent, false, 3, r.type, 700);
    EXPECT_EQ(c->relation(), r.relation);
    EXPECT_EQ(c->priority(), 700);
    EXPECT_EQ(c->firstAttribute(), NSLayoutAttribute::bottom);
    EXPECT_EQ(c->secondAttribute(), NSLayoutAttribute::top);
    EXPECT_EQ(c->constant(), 3);
    EXPECT_TRUE(c->isActive());
  }
}

TEST(LayoutHelpersTest, EdgesInOrderWithInsetsMovingInwards) {
  Fixture f;
  expectConstraints(bindEdges(*f.child, *f.parent, {8, 16, 8, 16}),
                    {{NSLayoutAttribute::top, 8},
                     {NSLayoutAttribute::leading, 16},
                     {NSLayoutAttribute::bottom, -8},
                     {NSLayoutAttribute::trailing, -16}});
  f.parent->layoutIfNeeded();
  EXPECT_EQ(f.child->frame(), (CGRect{16, 8, 168, 84}));

  Fixture g;
  expectConstraints(bindEdges(*g.child, *g.parent, {1, 2, 3, 4}, ConstriantsToIgnore::vertical),
                    {{NSLayoutAttribute::leading, 2}, {NSLayoutAttribute::trailing, -4}});
  Fixture h;
  expectConstraints(bindEdges(*h.child, *h.parent, 5, 7, ConstriantsToIgnore::horizontal),
                    {{NSLayoutAttribute::top, 5}, {NSLayoutAttribute::bottom, -5}});
  Fixture k;
  auto guide = k.parent->safeAreaLayoutGuide();
  auto toGuide = bindEdges(*k.child, *guide, {1, 2, 3, 4}, ConstriantsToIgnore::top);
  expectConstraints(toGuide, {{NSLayoutAttribute::leading, 2},
                              {NSLayoutAttribute::bottom, -3},
                              {NSLayoutAttribute::trailing, -4}});
  EXPECT_EQ(toGuide[0]->secondItem(), guide);
}

TEST(LayoutHelpersTest, SafeAreaAndSuperviewBindings) {
  Fixture f;
  auto c = nivora::bind(*f.child, V::top, V::top, *f.parent, true, 4);
  EXPECT_EQ(c->secondItem(), f.parent->safeAreaLayoutGuide());
  EXPECT_EQ(bindSame(*f.child, H::leading, *f.parent, 6)->secondItem(), f.parent);
  auto toSuper = bindToSuperView(*f.child, V::centerY, V::top, 10);
  EXPECT_EQ(toSuper->secondItem(), f.parent);
  EXPECT_EQ(toSuper->secondAttribute(), NSLayoutAttribute::top);

  // Without a superview nothing changes and the constraint is empty and inactive.
  auto loose = UIView::make<UIView>();
  auto none = bindToSuperView(*loose, V::top);
  EXPECT_FALSE(none->isActive());
  EXPECT_EQ(none->firstItem(), nullptr);
  none->setActive(true);
  EXPECT_FALSE(none->isActive());
  EXPECT_TRUE(bindEdgesToSuperview(*loose).empty());
  bindCenterToSuperview(*loose);
  EXPECT_TRUE(loose->constraints().empty());
}

// Above the safe area's bottom while the keyboard is hidden, above the keyboard while it shows.
TEST(LayoutHelpersTest, BottomFollowsTheKeyboard) {
  auto window = UIView::make<platform::UIWindow>(CGRect{0, 0, 390, 844});
  auto field = UIView::make<UIView>();
  autolayout(*field);
  window->addSubview(field);
  bindEdgesToSuperview(*field, {}, ConstriantsToIgnore::bottom);
  bindBottomToKeyboard(*field, *window, -8);
  const double safeBottom = window->safeAreaInsets().bottom;
  for (const double keyboard : {0.0, 336.0, 0.0}) {
    SCOPED_TRACE(keyboard);
    window->setKeyboardHeight(keyboard);
    window->layoutIfNeeded();
    EXPECT_EQ(field->frame().maxY(), 844 - std::max(keyboard, safeBottom) - 8);
  }
}

TEST(LayoutHelpersTest, SizeOperations) {
  Fixture f;
  auto atLeast = bindSize(*f.child, SizeConstraint::width(44), ConstraintType::greaterThanOrEqual);
  EXPECT_EQ(atLeast->firstAttribute(), NSLayoutAttribute::width);
  EXPECT_EQ(atLeast->relation(), NSLayoutRelation::greaterThanOrEqual);
  EXPECT_EQ(atLeast->constant(), 44);
  EXPECT_EQ(f.child->constraints().size(), 1u);  // no height constraint

  auto sides = bindSidesConstraints(*f.child, {30, 40}, {}, ConstraintType::lessThanOrEqual);
  ASSERT_EQ(sides.size(), 2u);
  EXPECT_EQ(sides[0]->firstAttribute(), NSLayoutAttribute::width);
  EXPECT_EQ(sides[1]->firstAttribute(), NSLayoutAttribute::height);
  EXPECT_EQ(sides[1]->constant(), 40);

  Fixture g;
  auto half = bindSameSize(*g.child, SameSideConstraint::width, *g.parent, 0.5);
  EXPECT_EQ(half->multiplier(), 0.5);
  bindSameSize(*g.child, SameSideConstraint::height, *g.parent->safeAreaLayoutGuide(), 0.25);
  bindCenterToSuperview(*g.child);
  g.parent->layoutIfNeeded();
  // Edges land on the pixel grid (a third of a point on this screen).
  const CGRect centred = g.child->frame();
  EXPECT_EQ(centred.x, 50);
  EXPECT_NEAR(centred.y, 37.5, 0.34);
  EXPECT_EQ(centred.width, 100);
  EXPECT_NEAR(centred.height, 25, 0.34);

  Fixture s;
  bindSquareConstraints(*s.child, 12);
  s.parent->layoutIfNeeded();
  EXPECT_EQ(s.child->bounds().size(), (platform::CGSize{12, 12}));
}

TEST(LayoutHelpersTest, StylingProperties) {
  auto view = UIView::make<UIView>();
  setNivoraCornerRadius(*view, 12);
  EXPECT_EQ(nivoraCornerRadius(*view), 12);
  EXPECT_TRUE(view->clipsToBounds());
  setNivoraCornerRadius(*view, 0);
  EXPECT_FALSE(view->clipsToBounds());
  setNivoraBorderWidth(*view, 2);
  EXPECT_EQ(nivoraBorderWidth(*view), 2);
  EXPECT_EQ(nivoraBorderColor(*view), std::nullopt);
  setNivoraBorderColor(*view, platform::UIColor{1, 0, 0, 1});
  EXPECT_EQ(nivoraBorderColor(*view), (platform::UIColor{1, 0, 0, 1}));
  setNivoraBorderColor(*view, std::nullopt);
  EXPECT_EQ(view->layer()->borderColor(), std::nullopt);
}

TEST(LayoutHelpersTest, PresetStacksAndSafeRemoval) {
  auto stack = UIView::make<VerticalStackView>(platform::UIStackView::Distribution::fillEqually, 6,
                                               platform::UIStackView::Alignment::center);
  EXPECT_EQ(stack->axis(), platform::UILayoutConstraintAxis::vertical);
  EXPECT_EQ(stack->distribution(), platform::UIStackView::Distribution::fillEqually);
  EXPECT_EQ(stack->alignment(), platform::UIStackView::Alignment::center);
  EXPECT_EQ(stack->spacing(), 6);
  EXPECT_EQ(stack->frame(), CGRect{});
  EXPECT_EQ(UIView::make<HorizontalStackView>(platform::UIStackView::Distribution::fill, 0,
                                              platform::UIStackView::Alignment::fill)
                ->axis(),
            platform::UILayoutConstraintAxis::horizontal);

  safelyRemoveArrangedSubviews(*stack);  // empty: nothing happens
  EXPECT_TRUE(stack->subviews().empty());

  auto a = UIView::make<UIView>(), b = UIView::make<UIView>();
  addArranged(*stack, {a, b});
  auto ownWidth = bindSize(*a, SizeConstraint::width(20));
  EXPECT_EQ(stack->arrangedSubviews().size(), 2u);
  safelyRemoveArrangedSubviews(*stack);
  EXPECT_TRUE(stack->arrangedSubviews().empty());
  EXPECT_TRUE(stack->subviews().empty());
  EXPECT_FALSE(ownWidth->isActive());
  EXPECT_EQ(a->superview(), nullptr);
}

TEST(LayoutHelpersTest, TapGestureTurnsInteractionOn) {
  platform::UIScreen::select("iphone-15");
  auto window = UIView::make<platform::UIWindow>();
  auto image = UIView::make<platform::UIImageView>(CGRect{0, 0, 50, 50});
  window->addSubview(image);
  EXPECT_FALSE(image->isUserInteractionEnabled());
  int taps = 0;
  addTapGesture(*image, 2, [&](platform::UIGestureRecognizer&) { ++taps; });
  EXPECT_TRUE(image->isUserInteractionEnabled());
  window->sendTap({10, 10}, 1);
  window->sendTap({10, 10}, 2);
  EXPECT_EQ(taps, 1);
}

// A screen built in code: a column of two labels and a picture in the safe area, inset from its
// edges, and a button of a fixed size near the bottom.
struct Screen {
  std::shared_ptr<platform::UIWindow> window;
  std::shared_ptr<UIView> root;
  std::shared_ptr<platform::UILabel> title, body;
  std::shared_ptr<platform::UIImageView> picture;
  std::shared_ptr<platform::UIButton> button;
  std::shared_ptr<VerticalStackView> column;
};

Screen buildScreen() {
  Screen s;
  s.window = UIView::make<platform::UIWindow>();
  s.root = UIView::make<UIView>(s.window->bounds());
  s.root->accessibilityIdentifier = "root";
  s.root->setBackgroundColor(platform::UIColor{0.063, 0.067, 0.11, 1});
  s.window->addSubview(s.root);

  s.column = UIView::make<VerticalStackView>(platform::UIStackView::Distribution::fill, 12,
                                             platform::UIStackView::Alignment::fill);
  s.column->accessibilityIdentifier = "column";
  s.title = UIView::make<platform::UILabel>();
  s.title->accessibilityIdentifier = "title";
  s.title->setText("Full Moon in Sagittarius");
  s.title->setFont(platform::UIFont{"Recoleta-Bold", 28});
  s.title->setTextColor(platform::UIColor{1, 1, 1, 1});
  s.body = UIView::make<platform::UILabel>();
  s.body->accessibilityIdentifier = "body";
  s.body->setText(
      "The moon is full tonight. Finish what you started, let go of what no longer "
      "serves you and rest before the new cycle begins.");
  s.body->setNumberOfLines(0);
  s.body->setFont(platform::UIFont{"Roobert-Regular", 17});
  s.body->setTextColor(platform::UIColor{0.8, 0.8, 0.86, 1});
  s.picture = UIView::make<platform::UIImageView>(
      platform::UIImage::render({200, 100}, 1, [](platform::CGContext& c) {
        auto gradient = platform::CGGradient::make(
            {platform::UIColor{0.969, 0.714, 0.302, 1}, platform::UIColor{0.827, 0.467, 0.302, 1}});
        c.drawRadialGradient(*gradient, {100, 50}, 0, {100, 50}, 110);
      }));
  s.picture->accessibilityIdentifier = "picture";
  s.picture->setContentMode(platform::UIViewContentMode::scaleAspectFill);
  setNivoraCornerRadius(*s.picture, 16);
  addArranged(*s.column, {s.title, s.body, s.picture});
  s.picture->heightAnchor().equalTo(s.picture->widthAnchor(), 0.5)->setActive(true);
  autolayout(*s.column);
  s.root->addSubview(s.column);
  bindEdges(*s.column, *s.root->safeAreaLayoutGuide(), {16, 20, 0, 20},
            ConstriantsToIgnore::bottom);

  s.button = UIView::make<platform::UIButton>();
  s.button->accessibilityIdentifier = "button";
  s.button->setTitle("Open");
  s.button->setTitleColor(platform::UIColor{0.063, 0.067, 0.11, 1});
  s.button->titleLabel()->setFont(platform::UIFont{"Roobert-SemiBold", 17});
  s.button->setBackgroundColor(platform::UIColor{0.969, 0.714, 0.302, 1});
  setNivoraCornerRadius(*s.button, 24);
  autolayout(*s.button);
  s.root->addSubview(s.button);
  bindSidesConstraints(*s.button, {160, 48});
  bindToSuperView(*s.button, H::centerX);
  bindToSuperView(*s.button, V::bottom, -24, ConstraintType::equal, true);
  return s;
}

void expectFrame(UIView& view, const CGRect& want) {
  const CGRect got = view.convertTo(view.bounds(), nullptr);
  SCOPED_TRACE(view.layoutName());
  EXPECT_NEAR(got.x, want.x, 0.34);
  EXPECT_NEAR(got.y, want.y, 0.34);
  EXPECT_NEAR(got.width, want.width, 0.34);
  EXPECT_NEAR(got.height, want.height, 0.34);
}

TEST(ScreenInCodeTest, SolvesToThePredictedFramesAndDraws) {
  platform::UIScreen::select("iphone-15");
  std::vector<std::string> log;
  platform::setLayoutLogSink([&](const std::string& line) { log.push_back(line); });
  Screen s = buildScreen();
  s.window->layoutIfNeeded();
  platform::setLayoutLogSink(nullptr);
  EXPECT_TRUE(log.empty()) << log.front();

  // Safe area 59 from the top and 34 from the bottom; the column 16 below it and 20 in.
  const double width = 393 - 40;
  const double titleHeight = s.title->intrinsicContentSize().height;
  s.body->setPreferredMaxLayoutWidth(width);
  const double bodyHeight = s.body->intrinsicContentSize().height;
  s.body->setPreferredMaxLayoutWidth(0);
  s.window->layoutIfNeeded();
  EXPECT_GT(bodyHeight, 2.5 * titleHeight / 2);  // the body wraps onto several lines
  expectFrame(*s.title, {20, 75, width, titleHeight});
  expectFrame(*s.body, {20, 75 + titleHeight + 12, width, bodyHeight});
  expectFrame(*s.picture, {20, 75 + titleHeight + bodyHeight + 24, width, width / 2});
  expectFrame(*s.button, {(393 - 160) / 2.0, 852 - 34 - 24 - 48, 160, 48});

  // The whole frame dump is what it was when a person looked at the picture.
  std::ifstream expectedFile(std::string(NIVORA_UI_TESTDATA) + "/screen-in-code.txt");
  std::stringstream expected;
  expected << expectedFile.rdbuf();
  EXPECT_EQ(platform::dumpFrames(*s.window), expected.str());

  auto image = platform::renderView(*s.window, 3);
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(image->bitmap.width, 393 * 3);
  EXPECT_EQ(image->bitmap.height, 852 * 3);
  if (const char* keep = std::getenv("NIVORA_TEST_RENDERS")) {
    platform::Status written =
        (*platform::ui::drawing())->writePNG(*image, std::string(keep) + "/screen-in-code.png");
    EXPECT_TRUE(written.ok()) << written.error();
  }
  using RGBA = platform::ui::RenderedImage::RGBA;
  auto near = [](RGBA a, RGBA b) {
    return std::abs(a.red - b.red) <= 3 && std::abs(a.green - b.green) <= 3 &&
           std::abs(a.blue - b.blue) <= 3;
  };
  const RGBA background{16, 17, 28, 255}, gold{247, 182, 77, 255};
  EXPECT_TRUE(near(image->pixelAt({5, 5}), background));
  EXPECT_TRUE(near(image->pixelAt({196.5, 852 - 34 - 24 - 4}), gold));  // the button
  const CGRect picture = s.picture->convertTo(s.picture->bounds(), nullptr);
  EXPECT_TRUE(near(image->pixelAt({picture.x + 1, picture.y + 1}), background));  // round corner
  EXPECT_FALSE(near(image->pixelAt({picture.midX(), picture.midY()}), background));
  int lit = 0;  // white title text
  const CGRect title = s.title->convertTo(s.title->bounds(), nullptr);
  for (double x = title.x; x < title.maxX(); x += 1) {
    if (image->pixelAt({x, title.midY()}).red > 200) ++lit;
  }
  EXPECT_GT(lit, 10);
}

}  // namespace
}  // namespace nivora
