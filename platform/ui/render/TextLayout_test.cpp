// Texts in every script users' stored texts carry: glyphs from the packaged faces, bidirectional
// paragraphs inside their frames, and line limits that count every line.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/ui/render/FontSetImpl.h"
#include "platform/ui/render/FontTextMeasurer.h"
#include "platform/ui/render/Renderer.h"

namespace platform::ui {
namespace {

// Both sentences must be long enough to wrap: BidiTextTest expects three lines of the Hebrew one
// at 14 points in a width of 160, and LongTextTest repeats them up to 20000 code points.
const std::string kHebrew = "הירח המלא מגיע הלילה אל השמיים הבהירים מעל העיר";
const std::string kArabic = "القمر المكتمل يصل الليلة إلى السماء الصافية فوق المدينة";

std::shared_ptr<const FontSet> fonts() {
  auto set = FontSet::shared();
  // A failed EXPECT does not end the calling test, so a test that uses the set directly asserts on
  // the returned pointer itself before going on.
  EXPECT_NE(set, nullptr) << "packaged fonts missing";
  return set;
}

TEST(ScriptFacesTest, StoredScriptsDrawWithThePackagedFaces) {
  auto set = fonts();
  ASSERT_TRUE(set);
  const struct {
    std::string text;
    Font font;
    std::vector<std::string> files;
  } cases[] = {
      {"שלום עולם", Font::custom("Roobert-Regular", 14), {"NotoSansHebrew-Regular.ttf"}},
      {"שלום עולם", Font::custom("Roobert-SemiBold", 14), {"NotoSansHebrew-Bold.ttf"}},
      {"مرحبا بالعالم", Font::custom("Roobert-Medium", 14), {"NotoSansArabic-Regular.ttf"}},
      {"مرحبا بالعالم", Font::custom("Roobert-Bold", 14), {"NotoSansArabic-Bold.ttf"}},
      {"พระจันทร์เต็มดวง", Font::system(14), {"NotoSansThai-Regular.ttf"}},
      {"พระจันทร์เต็มดวง", Font::custom("Recoleta-Bold", 20), {"NotoSansThai-Bold.ttf"}},
      {"पूर्णिमा का चाँद", Font::custom("Roobert-Regular", 14), {"NotoSansDevanagari-Regular.ttf"}},
      {"पूर्णिमा का चाँद", Font::custom("Roobert-SemiBold", 14), {"NotoSansDevanagari-Bold.ttf"}},
      {"Full Moon ירח מלא",
       Font::custom("Roobert-Regular", 14),
       {"Inter-Regular.otf", "NotoSansHebrew-Regular.ttf"}},
      // Chinese and Korean at the weight asked for; semibold takes the nearer packaged weight.
      {"金星 달", Font::custom("Roobert-Regular", 14), {"NotoSansCJK-Regular.ttc"}},
      {"金星 달", Font::custom("Roobert-Medium", 14), {"NotoSansCJK-Medium.ttc"}},
      {"金星 달", Font::custom("Roobert-SemiBold", 17), {"NotoSansCJK-Bold.ttc"}},
      {"金星 달", Font::custom("Roobert-Bold", 14), {"NotoSansCJK-Bold.ttc"}},
      // Planet and moon symbols from the symbol faces; emoji, the zodiac signs among them, from
      // the colour face even where a symbol face has a plain glyph for them.
      {"☿♃♄", Font::custom("Roobert-Regular", 14), {"NotoSansSymbols-Regular.ttf"}},
      {"🜁🜃", Font::custom("Roobert-Regular", 14), {"NotoSansSymbols-Regular.ttf"}},
      {"♋🌕✨", Font::custom("Roobert-SemiBold", 17), {"NotoColorEmoji.ttf"}},
      {"Full Moon 🌕 in Cancer ♋",
       Font::custom("Roobert-Regular", 14),
       {"Inter-Regular.otf", "NotoColorEmoji.ttf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " in " + set->describe(c.font));
    EXPECT_EQ(set->unknownGlyphs(c.text, c.font), 0);
    EXPECT_EQ(set->filesUsed(c.text, c.font), c.files);
  }
}

// The horizontal extent of the ink in rows top..bottom (points), or none.
struct Ink {
  double left, right;
};
std::optional<Ink> inkBetween(const RenderedImage& image, double top, double bottom) {
  const Bitmap& b = image.bitmap;
  std::optional<Ink> ink;
  // Points become pixel rows by the bitmap's scale: at scale 3, points 2 to 10 scan rows 6 to 29,
  // the bottom row being excluded. Clamping to the bitmap lets callers pass 0 and 200 for the
  // whole height of a shorter picture.
  const int y0 = std::max(0, static_cast<int>(top * b.scale));
  const int y1 = std::min(b.height, static_cast<int>(bottom * b.scale));
  for (int y = y0; y < y1; ++y) {
    for (int x = 0; x < b.width; ++x) {
      // The top byte of a pixel is its alpha. Values below 64 of 255 are skipped, so the faint rim
      // of an antialiased glyph does not widen the measured ink.
      if ((b.pixels[static_cast<size_t>(y) * b.width + x] >> 24) < 64) continue;
      // A pixel covers the span from x to x + 1, so the right edge uses x + 1: at scale 3, ink
      // whose last pixel is 29 ends at 30 / 3 = 10 points.
      const double left = x / b.scale, right = (x + 1) / b.scale;
      ink = ink ? Ink{std::min(ink->left, left), std::max(ink->right, right)} : Ink{left, right};
    }
  }
  return ink;
}

// The first and last rows (points) holding ink, or none.
std::optional<std::pair<double, double>> inkRows(const RenderedImage& image) {
  const Bitmap& b = image.bitmap;
  std::optional<std::pair<double, double>> rows;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      if ((b.pixels[static_cast<size_t>(y) * b.width + x] >> 24) < 64) continue;
      // The 0 is a placeholder; the next statement sets the end of this row, and each later row
      // with ink moves it down.
      if (!rows) rows = {y / b.scale, 0};
      rows->second = (y + 1) / b.scale;
      // One inked pixel settles the row, so the rest of it need not be read.
      break;
    }
  }
  return rows;
}

// Line heights are kept per style: each style, asked in any order and again, has the height of
// its own empty line, and styles that differ in one field differ in height.
TEST(ScriptFacesTest, LineHeightIsThatOfEachStylesOwnEmptyLine) {
  const FontTextMeasurer measurer(fonts());
  // Differs from the first style in the multiple alone, so a height remembered without regard to
  // that field would show up as a wrong answer.
  TextStyle multiple{Font::custom("Roobert-Regular", 14), 0};
  multiple.lineHeightMultiple = 1.5;
  const TextStyle styles[] = {
      {Font::custom("Roobert-Regular", 14), 0},
      {Font::custom("Roobert-Regular", 28), 0},
      {Font::custom("Recoleta-Bold", 14), 0},
      multiple,
  };
  std::vector<double> first;
  for (const TextStyle& style : styles) first.push_back(measurer.lineHeight(style));
  // The second pass runs backwards, so the styles are asked again in another order than the one
  // that first filled any kept heights. The test `i-- > 0` lets the unsigned index go from 3 down
  // to 0 without wrapping round inside the body.
  for (size_t i = std::size(styles); i-- > 0;) {
    SCOPED_TRACE(i);
    const double empty = measurer.measure("", styles[i], std::nullopt, std::nullopt).size.height;
    EXPECT_GT(empty, 0);
    // Compared exactly, without a tolerance: both the repeated answer and the one from the first
    // pass must be the very height that measuring an empty text gives.
    EXPECT_EQ(measurer.lineHeight(styles[i]), empty);
    EXPECT_EQ(first[i], empty);
  }
  // Checks that the heights really follow the fields: 28 points is twice 14, and the multiple is
  // 1.5. The tolerances allow for heights that do not scale exactly.
  EXPECT_NEAR(first[1], 2 * first[0], 2);
  EXPECT_NE(first[2], first[0]);
  EXPECT_NEAR(first[3], 1.5 * first[0], 1);
}

TEST(ScriptFacesTest, FallbackScriptsKeepTheLineHeightAndDrawInsideTheirFrame) {
  const FontTextMeasurer measurer(fonts());
  const CatalogAssetSizes assets;
  const Font font = Font::custom("Roobert-SemiBold", 20);
  // The reference is the line height of the requested font, whichever face a script falls back to.
  const double latin = measurer.lineHeight({font, 0});
  for (const std::string text : {"Full Moon Jy", "ירח מלא בסרטן", "البدر في برج السرطان",
                                 "ดาวเสาร์ถอยหลัง", "पूर्णिमा का चाँद", "上弦月"}) {
    SCOPED_TRACE(text);
    // The padding leaves 20 blank points around the text, so ink that leaves the text's frame
    // still lands in the picture and can be detected instead of being cut off at its border.
    const LayoutResult result =
        layout(Text(text).font(font).foregroundColor(Color::white()).id("t").padding(20),
               {300, 100}, {}, measurer, assets);
    const Rect frame = result.find("t")->frame;
    // The face's own line, grown only as far as the ink needs (the Arabic face's line
    // metrics alone would make it 75% taller).
    EXPECT_GE(frame.height, latin - 0.01);
    EXPECT_LE(frame.height, latin * 1.25) << result.dump();
    auto image = play(makeDisplayList(result), 3, fonts());
    ASSERT_TRUE(image.ok()) << image.error();
    const auto rows = inkRows(*image);
    const auto columns = inkBetween(*image, 0, 200);
    // Both lookups are empty when nothing was drawn, so this must hold before they are
    // dereferenced.
    ASSERT_TRUE(rows && columns);
    const double pixel = 1.0 / 3;  // an edge pixel the ink only touches
    EXPECT_GE(rows->first, frame.y - pixel);
    EXPECT_LE(rows->second, frame.y + frame.height + pixel);
    EXPECT_GE(columns->left, frame.x - pixel);
    EXPECT_LE(columns->right, frame.x + frame.width + pixel);
  }
}

// The box of the first text drawn in `box` (itself or a descendant).
const LayoutBox* textBox(const LayoutBox& box) {
  // The search is depth first, a box before its children. The pointer leads into the caller's
  // tree, so the LayoutResult has to outlive it.
  if (std::holds_alternative<TextDraw>(box.draw)) return &box;
  for (const auto& child : box.children) {
    if (const LayoutBox* found = textBox(child)) return found;
  }
  return nullptr;
}

// These are physical sides, unlike leading and trailing, which turn with the direction of the
// paragraph: leading Hebrew is expected at the right, trailing Hebrew at the left.
enum class Edge { left, right, middle };

TEST(BidiTextTest, ParagraphsStayInTheirFrameAlignedByTheirDirection) {
  const FontTextMeasurer measurer(fonts());
  const CatalogAssetSizes assets;
  const Font font = Font::custom("Roobert-SemiBold", 14);
  struct Case {
    std::string name;
    View text;
    // The length of this list is also the expected line count.
    std::vector<Edge> lines;  // where each line's ink must sit in the text's frame
  } cases[] = {
      {"Hebrew, leading: every line at the right edge",
       Text(kHebrew).multilineTextAlignment(TextAlignment::leading),
       {Edge::right, Edge::right, Edge::right}},
      {"Hebrew, trailing: at its end, the left edge",
       Text(kHebrew).multilineTextAlignment(TextAlignment::trailing),
       {Edge::left, Edge::left, Edge::left}},
      {"Hebrew, centred",
       Text(kHebrew).multilineTextAlignment(TextAlignment::center),
       {Edge::middle, Edge::middle, Edge::middle}},
      {"Arabic, two lines, cut", Text(kArabic).lineLimit(2), {Edge::right, Edge::right}},
      {"English then Hebrew paragraphs",
       Text("Full moon tonight\nירח מלא"),
       {Edge::left, Edge::right}},
      {"English then Hebrew, limited, at its ideal width",
       Text("Full moon tonight\nירח מלא").lineLimit(2).fixedSize(),
       {Edge::left, Edge::right}},
      {"Hebrew then English, at its ideal width",
       Text("ירח מלא\nFull moon tonight").fixedSize(),
       {Edge::right, Edge::left}},
  };
  const double width = 160;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const View view = c.text.font(font)
                          .foregroundColor(Color::white())
                          .frame(width, 200, Alignment::topLeading());
    const LayoutResult result = layout(view, {width, 200}, {}, measurer, assets);
    // Edges are judged against the text's own box and not the 160 point frame around it, since a
    // text at its ideal width can be narrower than that frame.
    const LayoutBox* box = textBox(result.root);
    ASSERT_NE(box, nullptr);
    const Rect frame = box->frame;
    EXPECT_LE(frame.width, width) << result.dump();
    const auto& draw = std::get<TextDraw>(box->draw);
    // Measures again with the text, style, wrap width and limit that the layout passed on to
    // drawing. The count has to match before going on, because the height is divided by it to find
    // each line.
    ASSERT_EQ(measurer.measure(draw.text, draw.style, draw.wrapWidth, draw.maxLines).lineCount,
              static_cast<int>(c.lines.size()))
        << result.dump();
    // Hebrew and Arabic lines are a little taller than Latin ones; the bands leave a margin.
    const double lineHeight = frame.height / c.lines.size();
    auto image = play(makeDisplayList(result), 3, fonts());
    ASSERT_TRUE(image.ok()) << image.error();
    ASSERT_TRUE(inkBetween(*image, 0, 200)) << "nothing drawn";
    const Ink all = *inkBetween(*image, 0, 200);
    // This check over all rows is what catches ink spilling out sideways. The checks for single
    // lines below only set an upper bound on a gap, so a negative gap, meaning ink outside the
    // frame, would pass them.
    EXPECT_GE(all.left, frame.x - 0.01);
    EXPECT_LE(all.right, frame.x + frame.width + 0.01);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i + 1));
      // Each line is looked up in its own band, less 2 points at either end to keep out a
      // neighbour's ink. With a frame 54 points high and three lines, the second line spans 18 to
      // 36 and rows 20 to 34 are scanned.
      const auto ink =
          inkBetween(*image, frame.y + lineHeight * i + 2, frame.y + lineHeight * (i + 1) - 2);
      ASSERT_TRUE(ink);
      const double before = ink->left - frame.x, after = frame.x + frame.width - ink->right;
      switch (c.lines[i]) {
        case Edge::left:
          EXPECT_LT(before, 2);
          break;
        case Edge::right:
          EXPECT_LT(after, 2);
          break;
        case Edge::middle:
          EXPECT_NEAR(before, after, 2);
          break;
      }
    }
  }
}

TEST(LineLimitTest, EveryLineCountsAgainstTheLimit) {
  const FontTextMeasurer measurer(fonts());
  const TextStyle style{Font::custom("Roobert-SemiBold", 14), 0};
  const struct {
    std::string name, text;
    int limit;
    std::optional<double> width;
    int lines;
    bool truncated;
    std::string line = "Full";  // a text of one line as tall as each line
  } cases[] = {
      {"line feed, one line", "Full Moon\nin Cancer", 1, std::nullopt, 1, true},
      {"line feed, one line, in a width", "Full Moon\nin Cancer", 1, 200, 1, true},
      {"carriage return", "Full Moon\rin Cancer", 1, 200, 1, true},
      {"CR LF", "Full Moon\r\nin Cancer", 1, 200, 1, true},
      {"line separator", "Full Moon\u2028in Cancer", 1, 200, 1, true},
      {"paragraph separator", "Full Moon\u2029in Cancer", 1, 200, 1, true},
      {"Hebrew with a line feed", "ירח\nמלא", 1, 200, 1, true, "ירח"},
      {"a trailing line feed drops nothing", "Full Moon\n", 1, 200, 1, false},
      {"three paragraphs in two lines", "New\nFull\nNew", 2, 200, 2, true},
      {"two paragraphs fit two lines", "New\nFull", 2, 200, 2, false},
      {"wrapped paragraph and a second", "the moon rises over the quiet sea\nand sets", 2, 90, 2,
       true},
      {"first paragraph of many lines", "the moon rises over the quiet sea tonight\nand sets", 3,
       90, 3, true},
      {"bytes that are not UTF-8", "Full\xff Moon\nin Cancer", 1, 200, 1, true},
      {"no limit keeps every line", "a\nb\u2028c\u2029d", 0, 200, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextMetrics m = measurer.measure(
        c.text, style, c.width, c.limit > 0 ? std::optional<int>(c.limit) : std::nullopt);
    EXPECT_EQ(m.lineCount, c.lines);
    const double line = measurer.measure(c.line, style, std::nullopt, std::nullopt).size.height;
    EXPECT_NEAR(m.size.height, c.lines * line, 0.01);
    // The baselines sit in the first and the last line, one line apart each.
    EXPECT_GT(m.firstBaseline, line / 2);
    EXPECT_LT(m.firstBaseline, line);
    EXPECT_NEAR(m.lastBaseline, m.firstBaseline + (c.lines - 1) * line, 0.01);
    EXPECT_EQ(m.truncated, c.truncated);
    if (c.width) {
      EXPECT_LE(m.size.width, *c.width);
    }
  }
}

TEST(LineLimitTest, ALineFeedInAOneLineTitleChangesNeitherSizeNorLines) {
  const FontTextMeasurer measurer(fonts());
  const CatalogAssetSizes assets;
  // The same view is built for every text, so a difference in the resulting frame can come from
  // the text alone.
  auto laidOut = [&](const std::string& text) {
    const View view = Text(text)
                          .font(Font::custom("Roobert-SemiBold", 14))
                          .foregroundColor(Color::white())
                          .lineLimit(1)
                          .id("t")
                          .frame(200, 100, Alignment::topLeading());
    return layout(view, {200, 100}, {}, measurer, assets);
  };
  const LayoutResult plain = laidOut("Full Moon");
  const double height = plain.find("t")->frame.height;
  for (const std::string text : {"Full Moon\nin Cancer", "Full Moon\u2028in Cancer"}) {
    SCOPED_TRACE(text);
    const LayoutResult result = laidOut(text);
    EXPECT_DOUBLE_EQ(result.find("t")->frame.height, height);
    auto image = play(makeDisplayList(result), 2, fonts());
    ASSERT_TRUE(image.ok()) << image.error();
    // The text sits at the top of the frame, so its one line takes the rows from 0 to `height`.
    // Ink more than a point below would mean that the part after the break was drawn although the
    // layout has room for one line.
    EXPECT_TRUE(inkBetween(*image, 0, height));
    EXPECT_FALSE(inkBetween(*image, height + 1, 100)) << "a second line was drawn";
  }
}

// A short text is laid out once unwrapped, and a request whose width holds its lines and whose
// line limit holds their count is answered from that layout: each answer is the one its own
// layout gives (the text library breaking lines at that width), at widths either side of the
// text's own, with letter spacing, right to left, over two paragraphs and in colour.
TEST(MeasureTest, AnswersFromTheUnwrappedLayoutAreThoseOfTheirOwnLayout) {
  auto set = fonts();
  ASSERT_TRUE(set);
  const FontTextMeasurer measurer(set);
  const auto& impl = set->impl();
  // What the request's own layout measures, as the measurer reports a layout.
  auto ownLayout = [&](const std::string& text, const TextStyle& style, std::optional<double> width,
                       std::optional<int> lines) {
    std::lock_guard lock(impl.mutex);
    const FontSet::Impl::TextLayout laid = impl.makeLayout(text, style, width, lines);
    TextMetrics m;
    for (GSList* l = pango_layout_get_lines_readonly(laid.layout); l; l = l->next) {
      m.size.width =
          std::max(m.size.width, drawnExtent(static_cast<PangoLayoutLine*>(l->data)).width);
    }
    if (width) m.size.width = std::min(m.size.width, std::max(0.0, *width));
    m.size.height = laid.height;
    m.lineCount = pango_layout_get_line_count(laid.layout);
    m.truncated = laid.truncated;
    if (!laid.lines.empty()) {
      m.firstBaseline = laid.lines.front().baseline;
      m.lastBaseline = laid.lines.back().baseline;
    }
    return m;
  };
  const struct {
    std::string text;
    TextStyle style;
  } texts[] = {
      {"Full Moon", {Font::custom("Roobert-SemiBold", 14), 0}},
      {"Full Moon in Cancer", {Font::custom("Roobert-Medium", 12), 1.5}},
      {kHebrew, {Font::custom("Roobert-Medium", 14), 0}},
      {"New\nFull Moon", {Font::custom("Roobert-Regular", 13), 0}},
      {"🌕 Full", {Font::custom("Roobert-SemiBold", 17), -0.5}},
      {"Moon ", {Font::system(10), 0}},
  };
  for (const auto& t : texts) {
    const double natural = measurer.measure(t.text, t.style, std::nullopt, std::nullopt).size.width;
    for (const double width : {natural + 3, natural + 1.5, natural + 0.25, natural, natural - 0.5,
                               natural / 2, 0.0, 1000.0}) {
      for (const std::optional<int> lines :
           {std::optional<int>(), std::optional<int>(1), std::optional<int>(2)}) {
        SCOPED_TRACE(t.text + " at " + std::to_string(width) + ", " +
                     (lines ? std::to_string(*lines) : "any") + " lines");
        const TextMetrics answer = measurer.measure(t.text, t.style, width, lines);
        const TextMetrics own = ownLayout(t.text, t.style, width, lines);
        EXPECT_EQ(answer.size, own.size);
        EXPECT_EQ(answer.lineCount, own.lineCount);
        EXPECT_EQ(answer.truncated, own.truncated);
        EXPECT_EQ(answer.firstBaseline, own.firstBaseline);
        EXPECT_EQ(answer.lastBaseline, own.lastBaseline);
      }
    }
  }
  // Widths that hold a text and line limits that hold its lines lay out nothing more.
  const TextStyle style{Font::custom("Roobert-SemiBold", 16), 0};
  const std::string text = "Waxing Gibbous";
  const size_t before = set->codePointsLaidOut();
  const double natural = measurer.measure(text, style, std::nullopt, std::nullopt).size.width;
  for (const double width : {natural + 2, natural + 10, 400.0}) {
    measurer.measure(text, style, width, std::nullopt);
    measurer.measure(text, style, width, 1);
  }
  measurer.measure(text, style, std::nullopt, 3);
  EXPECT_EQ(set->codePointsLaidOut() - before, text.size());
}

// `unit` repeated to `codePoints` code points (a unit of one code point or more, cut anywhere).
std::string repeated(std::string_view unit, size_t codePoints) {
  std::string text;
  size_t count = 0;
  while (count < codePoints) {
    for (const char c : unit) {
      // UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a code point and is
      // counted.
      const bool lead = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      // Stops at the first byte of the code point after the last one wanted, so the last one keeps
      // all its bytes. For "ab" and 3, the loop adds a, b and a, then returns "aba" on meeting b
      // with the count at 3.
      if (lead && count++ == codePoints) return text;
      text += c;
    }
  }
  return text;
}

// Breaking an unbroken run into lines costs the text library the square of its length: a long
// text costs what the lines that can show cost, so twice the text is no more work, and measures
// the same.
TEST(LongTextTest, TextLibraryWorkDoesNotGrowWithTheText) {
  auto set = fonts();
  ASSERT_TRUE(set);
  const FontTextMeasurer measurer(set);
  const struct {
    const char* name;
    std::string unit;
    Font font;
    std::optional<double> width;
    std::optional<int> lines;
  } cases[] = {
      {"a run, two lines", "A", Font::custom("Roobert-SemiBold", 17), 361, 2},
      {"a run, every line", "A", Font::custom("Roobert-Regular", 13), 100, std::nullopt},
      {"a run on one line", "A", Font::custom("Roobert-SemiBold", 17), std::nullopt, 1},
      {"a run, unwrapped, every line", "W", Font::custom("Roobert-Regular", 12), std::nullopt,
       std::nullopt},
      {"words, three lines", "Moon rises over the sea ", Font::custom("Roobert-Regular", 13), 200,
       3},
      {"a Hebrew run, two lines", "ירח", Font::custom("Roobert-Medium", 14), 200, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto measure = [&](size_t length, size_t& work) {
      const std::string text = repeated(c.unit, length);
      // The counter belongs to the font set and still holds the work of earlier measurements, so
      // the cost of this one is the difference between readings taken directly before and after
      // it.
      const size_t before = set->codePointsLaidOut();
      const TextMetrics metrics = measurer.measure(text, {c.font, 0}, c.width, c.lines);
      work = set->codePointsLaidOut() - before;
      return metrics;
    };
    size_t shortWork = 0, longWork = 0;
    const TextMetrics shorter = measure(1500, shortWork);
    const TextMetrics longer = measure(3000, longWork);
    // Without this, two measurements that laid nothing out would compare as 0 and 0 and prove
    // nothing.
    EXPECT_GT(shortWork, 0u);
    // The work must be equal, not just grow slowly: 3000 code points may cost no more than 1500.
    EXPECT_EQ(longWork, shortWork);
    // This holds for the cases without a line limit too, so even there the measure has to stop at
    // a bound that both lengths pass, instead of reporting more lines for the longer text.
    EXPECT_EQ(longer.size, shorter.size);
    EXPECT_EQ(longer.lineCount, shorter.lineCount);
    EXPECT_EQ(longer.truncated, shorter.truncated);
  }
}

// What a long text shows, its ellipsis and its measure are those of a text that reaches the text
// library whole and shows the same: its first 250 code points, or the same lines with less after
// them.
TEST(LongTextTest, ALongTextDrawsAsAShortOneShowingTheSame) {
  auto set = fonts();
  ASSERT_TRUE(set);
  const FontTextMeasurer measurer(set);
  const CatalogAssetSizes assets;
  const std::string words = "The Full Moon in Cancer rises tonight over the quiet sea ";
  const struct {
    const char* name;
    // `shorter` is the reference for `whole`: the first 250 code points of the same repetition, or
    // the same opening with far fewer line feeds.
    std::string whole, shorter;
    std::optional<int> lines;  // none: as many as the frame holds
  } cases[] = {
      {"a run", repeated("A", 20000), repeated("A", 250), 2},
      {"words", repeated(words, 20000), repeated(words, 250), 2},
      {"words, as many lines as fit", repeated(words, 20000), repeated(words, 250), std::nullopt},
      {"Hebrew words", repeated(kHebrew + " ", 20000), repeated(kHebrew + " ", 250), 3},
      {"Arabic words", repeated(kArabic + " ", 20000), repeated(kArabic + " ", 250), 2},
      {"white space, then ink far away", "Full moon" + std::string(20000, '\n') + "x",
       "Full moon\n\n\n\nx", 2},
      {"white space alone after the lines shown", "Full moon" + std::string(20000, '\n'),
       "Full moon\n\n\n\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Returns the layout together with its picture, so that a text's frame and truncation can be
    // compared as well as its pixels.
    auto draw = [&](const std::string& text) {
      const View view = Text(text)
                            .font(Font::custom("Roobert-SemiBold", 17))
                            .foregroundColor(Color::white())
                            .lineLimit(c.lines)
                            .frame(300, 120, Alignment::topLeading());
      const LayoutResult result = layout(view, {300, 120}, {}, measurer, assets);
      return std::pair(result, play(makeDisplayList(result), 2, set));
    };
    // The layouts stay in named variables because textBox() returns pointers into them, which are
    // read further down.
    const auto [wholeLayout, wholeImage] = draw(c.whole);
    const auto [shortLayout, shortImage] = draw(c.shorter);
    const LayoutBox* wholeText = textBox(wholeLayout.root);
    const LayoutBox* shortText = textBox(shortLayout.root);
    ASSERT_TRUE(wholeText && shortText);
    // Comparing the frame and the truncation flag before the pixels shows whether a difference
    // began in the layout or only in the drawing.
    EXPECT_EQ(wholeText->frame, shortText->frame);
    EXPECT_EQ(std::get<TextDraw>(wholeText->draw).truncated,
              std::get<TextDraw>(shortText->draw).truncated);
    ASSERT_TRUE(wholeImage.ok() && shortImage.ok());
    // Pixels must match exactly, ellipsis included. Comparing inside EXPECT_TRUE keeps a failure
    // from printing pixel values.
    EXPECT_TRUE(wholeImage->bitmap.pixels == shortImage->bitmap.pixels);
  }
}

// The resident kilobytes of this process's mapping that starts at `start` (/proc/self/smaps).
long residentKiB(const void* start) {
  std::ifstream smaps("/proc/self/smaps");
  const unsigned long at = reinterpret_cast<unsigned long>(start);
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    unsigned long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
      inside = from == at;
    } else if (inside && line.rfind("Rss:", 0) == 0) {
      return std::stol(line.substr(4));
    }
  }
  return -1;
}

// Giving back the pages of the large font files gives them back, changes nothing drawn from them,
// and leaves alone a mapping of one that was written to.
TEST(FontPagesTest, ReleasingTheLargeFilesPagesKeepsWhatIsDrawnAndWhatWasWritten) {
  auto set = fonts();
  ASSERT_TRUE(set);
  const FontSet::Impl& impl = set->impl();
  const std::string cjk = "NotoSansCJK-Medium.ttc";
  ASSERT_NE(std::find(impl.largeFiles.begin(), impl.largeFiles.end(), cjk), impl.largeFiles.end());
  ASSERT_FALSE(impl.mappedFolder.empty());

  const FontTextMeasurer measurer(set);
  const CatalogAssetSizes assets;
  auto draw = [&] {
    const LayoutResult result = layout(Text("月亮位于 달 🌕 Moon")
                                           .font(Font::custom("Roobert-Medium", 17))
                                           .foregroundColor(Color::white()),
                                       {300, 60}, {}, measurer, assets);
    return play(makeDisplayList(result), 3, set);
  };
  const auto before = draw();
  ASSERT_TRUE(before.ok()) << before.error();

  const std::string path = impl.mappedFolder + cjk;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path;
  const size_t size = std::filesystem::file_size(path);
  auto* written =
      static_cast<unsigned char*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0));
  auto* read = static_cast<unsigned char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
  ::close(fd);
  ASSERT_NE(written, MAP_FAILED);
  ASSERT_NE(read, MAP_FAILED);
  const unsigned char first = read[0];
  written[0] = static_cast<unsigned char>(first ^ 0xFF);
  unsigned sum = 0;
  for (size_t at = 0; at < std::min<size_t>(size, 1 << 20); at += 4096) sum += read[at];
  EXPECT_GT(residentKiB(read), 0) << sum;

  {
    std::lock_guard lock(impl.mutex);
    impl.releaseFontPages(impl.largeFiles);
  }
  EXPECT_EQ(residentKiB(read), 0);
  EXPECT_EQ(written[0], static_cast<unsigned char>(first ^ 0xFF));
  EXPECT_EQ(read[0], first);
  const auto after = draw();
  ASSERT_TRUE(after.ok()) << after.error();
  EXPECT_TRUE(before->bitmap.pixels == after->bitmap.pixels);
  munmap(written, size);
  munmap(read, size);
}

}  // namespace
}  // namespace platform::ui
