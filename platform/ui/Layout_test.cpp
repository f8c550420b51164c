#include "platform/ui/Layout.h"

#include <gtest/gtest.h>

#include "platform/ui/DisplayList.h"
#include "platform/ui/ViewNode.h"

namespace platform::ui {
namespace {

// Fixed-width text: at size 10 a character is 5 points wide and a line 12.5 points tall.
const FixedWidthTextMeasurer kMeasurer;

View T(std::string text) { return Text(std::move(text)).font(Font::custom("Roobert-Regular", 10)); }
View box(double w, double h, std::string id) {
  return View(Color::red()).frame(w, h).id(std::move(id));
}

std::shared_ptr<const Bitmap> bitmap(int w, int h) {
  auto b = std::make_shared<Bitmap>();
  b->width = w;
  b->height = h;
  b->pixels.assign(static_cast<size_t>(w) * h, 0xFF000000u);
  return b;
}

struct Expect {
  std::string id;
  Rect frame;
};

struct LayoutCase {
  std::string name;
  View view;
  Size container;
  std::vector<Expect> frames;
};

TEST(LayoutTest, FramesFollowTheProposalRules) {
  const LayoutCase cases[] = {
      {"flexible frames share the width from the least flexible and may overflow",
       HStack(VerticalAlignment::center, 0,
              {View(Color::red()).frame({.maxWidth = 100}).id("max"),
               View(Color::red()).frame({.minWidth = 100}).id("min")})
           .id("stack"),
       {150, 20},
       {{"max", {-12.5, 0, 75, 20}}, {"min", {62.5, 0, 100, 20}}, {"stack", {-12.5, 0, 175, 20}}}},
      {"spacers take what the others leave",
       HStack(VerticalAlignment::center, 0,
              {T("abcd").id("text"), Spacer().id("spacer"), box(30, 10, "box")}),
       {200, 20},
       {{"text", {0, 3.75, 20, 12.5}}, {"spacer", {20, 10, 150, 0}}, {"box", {170, 5, 30, 10}}}},
      // Regression: a text beside a spacer was offered half the row and cut.
      {"a text beside a spacer gets the row less the spacer's minimum",
       HStack(VerticalAlignment::center, 0,
              {T("abcdefghijklmnop").id("text"), Spacer().id("spacer")}),
       {100, 20},
       {{"text", {0, 3.75, 80, 12.5}}, {"spacer", {80, 10, 20, 0}}}},
      {"equal children share the width after spacing",
       HStack(VerticalAlignment::center, 10,
              {View(Color::red()).id("a"), View(Color::red()).id("b"), View(Color::red()).id("c")}),
       {320, 30},
       {{"a", {0, 0, 100, 30}}, {"b", {110, 0, 100, 30}}, {"c", {220, 0, 100, 30}}}},
      {"negative spacing overlaps neighbours",
       HStack(VerticalAlignment::center, -10, {box(28, 28, "a"), box(28, 28, "b")}).id("row"),
       {100, 28},
       {{"row", {27, 0, 46, 28}}, {"a", {27, 0, 28, 28}}, {"b", {45, 0, 28, 28}}}},
      {"vertical stack aligns leading and adds spacing; empty views take none",
       VStack(HorizontalAlignment::leading, 5,
              {box(10, 10, "a"), EmptyView(), box(30, 10, "b"), Group({box(20, 10, "c")})}),
       {100, 100},
       {{"a", {35, 30, 10, 10}}, {"b", {35, 45, 30, 10}}, {"c", {35, 60, 20, 10}}}},
      {"layered stack is as large as its largest child",
       ZStack(Alignment::topLeading(), {box(40, 10, "wide"), box(10, 30, "tall")}).id("z"),
       {100, 100},
       {{"z", {30, 35, 40, 30}}, {"wide", {30, 35, 40, 10}}, {"tall", {30, 35, 10, 30}}}},
      {"a frame aligns its child without resizing it",
       T("ab").id("text").frame(100, 50, Alignment::bottomTrailing()).id("frame"),
       {100, 50},
       {{"frame", {0, 0, 100, 50}}, {"text", {90, 37.5, 10, 12.5}}}},
      {"padding shrinks the proposal and grows the size",
       View(Color::red()).id("fill").padding(EdgeInsets{1, 2, 3, 4}).id("padded"),
       {50, 40},
       {{"padded", {0, 0, 50, 40}}, {"fill", {2, 1, 44, 36}}}},
      {"fixed size gives the text its ideal width",
       T("aaaa bbbb cccc").fixedSize().id("text"),
       {40, 40},
       {{"text", {-15, 13.75, 70, 12.5}}}},
      {"aspect ratio fit inside a square frame",
       Image(bitmap(20, 10)).resizable().id("image").aspectRatio(ContentMode::fit).frame(54, 54),
       {54, 54},
       {{"image", {0, 13.5, 54, 27}}}},
      {"aspect ratio fill overflows the frame",
       Image(bitmap(20, 10)).resizable().id("image").aspectRatio(ContentMode::fill).frame(54, 54),
       {54, 54},
       {{"image", {-27, 0, 108, 54}}}},
      {"a missing picture keeps its frame",
       Image("no_such_picture").resizable().id("image").frame(24, 24),
       {24, 24},
       {{"image", {0, 0, 24, 24}}}},
      {"background is proposed the child's size and aligned",
       box(40, 20, "content").background(T("a").id("bg"), Alignment::topLeading()),
       {40, 20},
       {{"content", {0, 0, 40, 20}}, {"bg", {0, 0, 5, 12.5}}}},
      {"overlay with trailing alignment",
       box(40, 20, "content").overlay(box(10, 10, "badge"), Alignment::trailing()),
       {40, 20},
       {{"badge", {30, 5, 10, 10}}}},
      {"maxWidth infinity fills and aligns",
       T("ab").id("text").frame({.maxWidth = kInfinity}, Alignment::leading()).id("frame"),
       {200, 20},
       {{"frame", {0, 3.75, 200, 12.5}}, {"text", {0, 3.75, 10, 12.5}}}},
      {"position centres the child on its point and takes the proposal",
       box(20, 10, "dot").position(30, 5).id("positioned"),
       {100, 40},
       {{"positioned", {0, 0, 100, 40}}, {"dot", {20, 0, 20, 10}}}},
      {"geometry reader offers its whole size",
       GeometryReader([](Size s) { return box(s.width / 2, s.height, "half"); }).id("reader"),
       {80, 40},
       {{"reader", {0, 0, 80, 40}}, {"half", {0, 0, 40, 40}}}},
      {"fixed-size button keeps its ideal width beside a flexible title",
       HStack(VerticalAlignment::top, 6,
              {T("a long title that wraps")
                   .id("title")
                   .frame({.maxWidth = kInfinity}, Alignment::leading()),
               Button("NextTransitIntent", T("12/12").padding(4)).fixedSize().id("button")}),
       {100, 60},
       {{"button", {67, 17.5, 33, 20.5}}, {"title", {0, 17.5, 60, 25}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LayoutResult result = layout(c.view, c.container, {}, kMeasurer);
    for (const auto& e : c.frames) {
      SCOPED_TRACE(e.id);
      const LayoutBox* found = result.find(e.id);
      ASSERT_NE(found, nullptr) << result.dump();
      EXPECT_EQ(found->frame, e.frame) << result.dump();
    }
  }
}

struct TextCase {
  std::string name;
  View text;
  ProposedSize proposal;
  Size size;
  double scale;
  bool truncated;
};

TEST(LayoutTest, TextWrapsThenShrinksThenTruncates) {
  const TextCase cases[] = {
      {"ideal size is one line", T("aaaa bbbb cccc"), {}, {70, 12.5}, 1, false},
      {"wraps at the proposed width", T("aaaa bbbb cccc"), {50, 100}, {45, 25}, 1, false},
      {"a line limit truncates", T("aaaa bbbb cccc").lineLimit(1), {50, 100}, {50, 12.5}, 1, true},
      {"the proposed height limits the lines",
       T("aaaa bbbb cccc dddd eeee"),
       {50, 30},
       {50, 25},
       1,
       true},
      {"shrinks to fit before truncating",
       T("aaaa bbbb cccc").lineLimit(1).minimumScaleFactor(0.5),
       {50, 100},
       {49.902, 8.911},
       0.713,
       false},
      {"truncates at the minimum scale when shrinking is not enough",
       T("aaaa bbbb cccc").lineLimit(1).minimumScaleFactor(0.9),
       {50, 100},
       {45, 11.25},
       0.9,
       true},
      {"a fitting text keeps its size",
       T("ab").lineLimit(1).minimumScaleFactor(0.5),
       {50, 100},
       {10, 12.5},
       1,
       false},
      {"a line feed counts against the limit",
       T("aaaa\nbbbb").lineLimit(1),
       {50, 100},
       {25, 12.5},
       1,
       true},
      {"so does a line separator",
       T("aaaa\u2028bbbb").lineLimit(1),
       {50, 100},
       {25, 12.5},
       1,
       true},
      {"and a carriage return", T("aaaa\r\nbb\rcc").lineLimit(2), {50, 100}, {20, 25}, 1, true},
      {"a word wider than the line breaks between characters",
       T("abcdefghijkl"),
       {30, 100},
       {30, 25},
       1,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LayoutResult result =
        layout(c.text.id("t")
                   .fixedSize(!c.proposal.width, !c.proposal.height)
                   .frame(c.proposal.width, c.proposal.height, Alignment::topLeading()),
               {c.proposal.width.value_or(200), c.proposal.height.value_or(200)}, {}, kMeasurer);
    const LayoutBox* box = result.find("t");
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->frame.width, c.size.width, 0.01) << result.dump();
    EXPECT_NEAR(box->frame.height, c.size.height, 0.01);
    const auto& draw = std::get<TextDraw>(box->draw);
    EXPECT_NEAR(draw.scale, c.scale, 0.002);
    EXPECT_EQ(draw.truncated, c.truncated);
  }
}

TEST(LayoutTest, DumpPrintsBoxesAndTapTargets) {
  const View view =
      VStack(HorizontalAlignment::leading, 4,
             {T("5").foregroundColor(Color::white()),
              Button("NextTransitIntent", Circle().fill(Color::white()).frame(10, 10))})
          .padding(10)
          .containerBackground(Color::black())
          .widgetURL("widget://calendar");
  EXPECT_EQ(layout(view, {100, 50}, {}, kMeasurer).dump(),
            "containerBackground\n"
            "  Paint #000000 (0, 0, 100 x 50)\n"
            "padding top 10 leading 10 bottom 10 trailing 10 (35, 1.75, 30 x 46.5)\n"
            "  VStack leading (45, 11.75, 10 x 26.5)\n"
            "    Text \"5\" Roobert-Regular 10 (45, 11.75, 5 x 12.5)\n"
            "    button \"NextTransitIntent\" (45, 28.25, 10 x 10)\n"
            "      frame center (45, 28.25, 10 x 10)\n"
            "        Shape Circle (45, 28.25, 10 x 10)\n"
            "tap (0, 0, 100 x 50) url \"widget://calendar\"\n"
            "tap (45, 28.25, 10 x 10) intent \"NextTransitIntent\"\n");
}

TEST(LayoutTest, DisplayListDrawsBackgroundFirstAndNestsEffects) {
  const View view =
      ZStack({View(Color::white()).clipShape(Circle()),
              T("x").opacity(0.5).rotationEffect(Angle::degrees(90)), Image("missing").resizable()})
          .containerBackground(Color::black());
  const DisplayList list = makeDisplayList(layout(view, {20, 20}, {}, kMeasurer));
  EXPECT_EQ(list.dump(),
            "fill #000000 (0, 0, 20 x 20)\n"
            "save\n"
            "  clip M 20 10 C 20 15.523 15.523 20 10 20 C 4.477 20 0 15.523 0 10 C 0 4.477 4.477 "
            "0 10 0 C 15.523 0 20 4.477 20 10 Z\n"
            "  fill #FFFFFF (0, 0, 20 x 20)\n"
            "restore\n"
            "save\n"
            "  concat 0 1 -1 0 20 0\n"
            "  layer opacity 0.5\n"
            "    text \"x\" Roobert-Regular 10 #000000 (7.5, 3.75, 5 x 12.5)\n"
            "  end layer\n"
            "restore\n");
}

TEST(LayoutTest, EnvironmentReachesReadersAndTexts) {
  Environment env;
  env.widgetFamily = WidgetFamily::systemSmall;
  env.colorScheme = ColorScheme::dark;
  const View view = EnvironmentReader([](const Environment& e) {
    return T(std::string(widgetFamilyName(e.widgetFamily))).id("family");
  });
  const LayoutResult small = layout(view, {200, 50}, env, kMeasurer);
  EXPECT_EQ(std::get<TextDraw>(small.find("family")->draw).text, "systemSmall");
  EXPECT_EQ(std::get<TextDraw>(small.find("family")->draw).paint, Paint(Color::white()));
  const LayoutResult medium =
      layout(view.environment(WidgetFamily::systemMedium), {200, 50}, env, kMeasurer);
  EXPECT_EQ(std::get<TextDraw>(medium.find("family")->draw).text, "systemMedium");
}

TEST(LayoutTest, TimerTextReadsAtTheRenderInstant) {
  const Date end{10000};
  struct Case {
    double secondsLeft;
    bool countsDown, showsHours;
    std::string text;
  } cases[] = {
      {45 * 60, true, true, "45:00"},    {59.5, true, true, "1:00"},
      {2 * 3600, true, true, "2:00:00"}, {36000 + 61, true, true, "10:01:01"},
      {0, true, true, "0:00"},           {-500, true, true, "0:00"},
      {2 * 3600, true, false, "120:00"}, {9000, false, true, "17:30:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TimerTextNode timer{
        {{end.secondsSinceReferenceDate - 72000}, end}, c.countsDown, c.showsHours};
    EXPECT_EQ(timerText(timer, end.addingSeconds(-c.secondsLeft)), c.text);
  }
  Environment env;
  env.now = end.addingSeconds(-125);
  const LayoutResult result =
      layout(TimerText({{0}, end}).font(Font::custom("Roobert-SemiBold", 12)).id("t"), {100, 20},
             env, kMeasurer);
  EXPECT_EQ(std::get<TextDraw>(result.find("t")->draw).text, "2:05");
}

TEST(LayoutTest, TimerTextStaysOnOneLineInANarrowFrame) {
  const Date end{10000};
  Environment env;
  env.now = end.addingSeconds(-3600);  // "1:00:00": 35 points at size 10
  const struct {
    std::string name;
    View timer;
    double scale;
    bool truncated;
  } cases[] = {
      {"cut", TimerText({{0}, end}), 1, true},
      {"cut despite a larger line limit", TimerText({{0}, end}).lineLimit(3), 1, true},
      {"shrunk", TimerText({{0}, end}).minimumScaleFactor(0.5), 0.857, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LayoutResult result =
        layout(c.timer.font(Font::custom("Roobert-SemiBold", 10)).id("t").frame(30, std::nullopt),
               {100, 100}, env, kMeasurer);
    const LayoutBox* box = result.find("t");
    ASSERT_NE(box, nullptr);
    const auto& draw = std::get<TextDraw>(box->draw);
    EXPECT_EQ(draw.maxLines, 1) << result.dump();
    EXPECT_NEAR(box->frame.height, 12.5 * draw.scale, 0.01) << result.dump();  // one line
    EXPECT_LE(box->frame.width, 30);
    EXPECT_NEAR(draw.scale, c.scale, 0.004);
    EXPECT_EQ(draw.truncated, c.truncated);
  }
}

TEST(LayoutTest, ProgressFillsInProportionToTheTimeLeft) {
  const ProgressNode down{{{0}, {28800}}, true};
  EXPECT_DOUBLE_EQ(progressFraction(down, Date{-100}), 1);
  EXPECT_DOUBLE_EQ(progressFraction(down, Date{7200}), 0.75);
  EXPECT_DOUBLE_EQ(progressFraction(down, Date{30000}), 0);
  EXPECT_DOUBLE_EQ(progressFraction({{{0}, {100}}, false}, Date{25}), 0.25);
  EXPECT_DOUBLE_EQ(progressFraction({{{5}, {5}}, true}, Date{4}), 1);  // empty interval

  Environment env;
  env.now = Date{7200};
  const LayoutResult result =
      layout(ProgressView({{0}, {28800}}, true).tint(Color::rgb(0.97, 0.71, 0.3)).id("bar"),
             {300, 8}, env, kMeasurer);
  const LayoutBox* bar = result.find("bar");
  ASSERT_EQ(bar->children.size(), 2u);
  EXPECT_EQ(bar->frame, (Rect{0, 2, 300, 4}));
  EXPECT_EQ(bar->children[1].frame, (Rect{0, 2, 225, 4}));
}

TEST(LayoutTest, ShapesFitTheirFrames) {
  const Rect r{0, 0, 40, 20};
  EXPECT_EQ(Circle().pathIn(r).describe(), Path().addEllipse({10, 0, 20, 20}).describe());
  // Continuous corners start earlier than circular ones of the same radius.
  const auto firstPoint = [](const Path& p) { return std::get<Path::MoveTo>(p.elements()[0]).to; };
  EXPECT_EQ(firstPoint(RoundedRectangle(5).pathIn(r)).x, 5);
  EXPECT_GT(firstPoint(RoundedRectangle(5, RoundedCornerStyle::continuous).pathIn(r)).x, 7);
  // Radii are limited to half the shorter side.
  EXPECT_EQ(firstPoint(Capsule().pathIn(r)).x, 10);
  EXPECT_EQ(firstPoint(RoundedRectangle(50, RoundedCornerStyle::continuous).pathIn(r)).x, 10);
  // A path shape is drawn as given, moved to its frame.
  const Path arc = Path().addArc({0, 0}, 5, Angle::degrees(-90), Angle::degrees(0), false);
  EXPECT_EQ(PathShape(arc).pathIn({3, 4, 1, 1}).describe(), "A 3 4 r 5 -90 0 ccw");
}

TEST(LayoutTest, ViewDumpListsModifiersInTheOrderApplied) {
  const View view =
      Image("new_moon_phase_5").resizable().aspectRatio(ContentMode::fit).frame(54, 54);
  EXPECT_EQ(view.dump(),
            ".frame width 54 height 54 center\n"
            "  .aspectRatio - fit\n"
            "    Image \"new_moon_phase_5\" resizable\n");
}

}  // namespace
}  // namespace platform::ui
