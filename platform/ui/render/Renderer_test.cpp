/*
 * Checks the drawing stack end to end, from font lookup and text fitting through display list
 * playback to the PNG bytes on disk. The drawing tests build a view and send it through draw(),
 * which keeps the picture in memory for pixel probes, or through renderPNG(), which also hands
 * back warnings and tap targets. The writer tests skip views: they feed synthetic bitmaps to
 * writePNG() and read the files back through libpng, with cairo's own PNG output as the yardstick.
 * Helpers report failures without stopping and return an empty or partial result, so a test
 * asserts on what it gets before indexing or dereferencing it. Files go to a temporary directory
 * owned by the test that writes them.
 */
#include "platform/ui/render/Renderer.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <fstream>

#include "platform/bundle/Bundle.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/testing/TestSupport.h"
#include "platform/ui/render/FontTextMeasurer.h"
#include "platform/ui/render/ImageDecoder.h"

// fontconfig leaks a few patterns when several processes build its cache at the same moment
// (ctest -j on a fresh cache); the leak is the library's, not ours. Once, under load, the check
// also found libxml2's buffer for an entity's value (librsvg's parser, on an SVG that declares an
// entity) unreferenced; it is allocated and freed inside libxml2, which nothing of ours holds.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer looks this function up by its exact name, hence the C linkage. It expects one
  // suppression to a line, matched as a substring against the modules and functions in the
  // allocation's stack.
  return "leak:libfontconfig.so\nleak:xmlParseEntityValue\n";
}

namespace platform::ui {
namespace {

using RGBA = RenderedImage::RGBA;

// A function that returns a value cannot use ASSERT, so a null set is reported here and still
// returned. Tests that dereference the set assert on it again first.
std::shared_ptr<const FontSet> fonts() {
  auto set = FontSet::shared();
  EXPECT_NE(set, nullptr) << "packaged fonts missing";
  return set;
}

// Takes a view through layout, display list and playback without touching a file. Coordinates
// passed to pixelAt() on the result are in points, so at the default scale of 2 one point covers
// two pixels each way. A failed playback is recorded and an empty image returned.
RenderedImage draw(const View& view, Size size, double scale = 2, Environment env = {},
                   const AssetCatalog& catalog = packagedAssetCatalog()) {
  // Measuring and playing must share one font set and one catalogue. With different ones, the
  // frames worked out in layout would not match the glyphs and pictures drawn into them.
  const FontTextMeasurer measurer(fonts());
  const CatalogAssetSizes assets(catalog);
  auto image =
      play(makeDisplayList(layout(view, size, env, measurer, assets)), scale, fonts(), catalog);
  EXPECT_TRUE(image.ok()) << (image.ok() ? "" : image.error());
  return image.ok() ? *image : RenderedImage{};
}

TEST(FontSetTest, FaceNamesMapToPackagedFaces) {
  auto set = fonts();
  ASSERT_TRUE(set);
  // The fallback families follow the chosen family whatever face was asked for, so they are
  // written once and put between the two parts that vary.
  const std::string fallbacks =
      ",Noto Sans CJK SC,Noto Sans Hebrew,Noto Sans Arabic,Noto Sans Thai,Noto Sans "
      "Devanagari,Noto Sans Symbols,Noto Sans Symbols2,Noto Color Emoji";
  // The expected text is family, fallbacks, then rest: Recoleta-Bold at 20 gives "Caladea,Noto
  // Sans CJK SC,...,Noto Color Emoji Bold 20px". A regular weight adds no word, and a name the map
  // does not know falls back to Inter instead of failing.
  const struct {
    Font font;
    std::string family, rest;
  } cases[] = {
      {Font::custom("Roobert-Regular", 12), "Inter", " 12px"},
      {Font::custom("Roobert-SemiBold", 14), "Inter", " Semi-Bold 14px"},
      {Font::custom("Recoleta-Bold", 20), "Caladea", " Bold 20px"},
      {Font::system(18, FontWeight::semibold), "Inter", " Semi-Bold 18px"},
      {Font::custom("NoSuchFace", 10), "Inter", " 10px"},
  };
  for (const auto& c : cases) EXPECT_EQ(set->describe(c.font), c.family + fallbacks + c.rest);
}

TEST(FontSetTest, EveryLanguageHasGlyphs) {
  auto set = fonts();
  ASSERT_TRUE(set);
  // Latin with accents, Cyrillic, Chinese and Korean: a count of zero means some face in the set
  // covers each character, not that the first family does.
  for (const char* text : {"Waxing Crescent", "Zunehmender Mond · Ärger", "Растущая Луна",
                           "上弦月 農曆", "초승달 한국어", "Lua crescente ção"}) {
    EXPECT_EQ(set->unknownGlyphs(text), 0) << text;
  }
}

// What a person would miss, found on the drawn picture: each kind once, nothing on a picture
// where all is well.
TEST(RendererTest, DrawingWarnsOfWhatAPersonWouldMiss) {
  auto set = fonts();
  ASSERT_TRUE(set);
  // Tifinagh: no packaged face has it.
  ASSERT_EQ(set->unknownGlyphs("ⵣ"), 1);
  // The assertion above guards the first case below: were a face with this letter added to the
  // set, no missing glyph could be reported and another letter would have to be chosen.
  ScopedTemporaryDirectory dir("ui-test");
  const Font font = Font::custom("Roobert-SemiBold", 17);
  // Goes through renderPNG() because the warnings come back in its layout result, which draw()
  // does not return. The calls reuse one file name, as the picture itself is not looked at here.
  // On failure the list is empty, and the EXPECT has already marked the test as failed.
  auto warningsOf = [&](const View& view, Size size) {
    auto drawn = renderPNG(view, size, 2, Environment{}, Date{}, dir.path() / "w.png");
    EXPECT_TRUE(drawn.ok()) << (drawn.ok() ? "" : drawn.error());
    return drawn.ok() ? drawn->warnings : std::vector<DrawingWarning>{};
  };
  using Kind = DrawingWarning::Kind;
  {
    // The canvas has ample room for the text, so the unknown letter is the one thing to report.
    // The warning carries the whole string, while characters lists just the offender, as code
    // point and glyph.
    const auto w = warningsOf(Text("Moon ⵣ").font(font).id("title"), {200, 40});
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].kind, Kind::missingGlyph);
    EXPECT_EQ(w[0].view, "title");
    EXPECT_EQ(w[0].text, "Moon ⵣ");
    EXPECT_EQ(w[0].characters, std::vector<std::string>{"U+2D63 ⵣ"});
  }
  {
    // One line and 90 points are too little for this text and no minimum scale is set, so it has
    // to be cut. The warning keeps the full string in text and what is left to read, ellipsis
    // included, in shown.
    const auto w = warningsOf(Text("Mercury enters Sagittarius")
                                  .font(font)
                                  .lineLimit(1)
                                  .frame(90, std::nullopt)
                                  .id("title"),
                              {200, 40});
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].kind, Kind::cutText);
    EXPECT_EQ(w[0].text, "Mercury enters Sagittarius");
    EXPECT_TRUE(w[0].shown.starts_with("Mercury")) << w[0].shown;
    EXPECT_TRUE(w[0].shown.ends_with("…")) << w[0].shown;
  }
  {
    // Shifted by 180 on a canvas 200 wide, the word has 20 points left and runs over the right
    // edge.
    const auto w = warningsOf(Text("Moon").font(font).offset(180, 0), {200, 40});
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].kind, Kind::outsideFrame);
  }
  {
    // A name the catalogue lacks does not fail the render: the picture is left out and the warning
    // gives both the asset name and the view's id.
    const auto w =
        warningsOf(Image("no_such_picture").resizable().frame(20, 20).id("moon"), {40, 40});
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].kind, Kind::pictureLeftOut);
    EXPECT_EQ(w[0].picture, "no_such_picture");
    EXPECT_EQ(w[0].view, "moon");
  }
  // Emoji and zodiac signs draw in colour, Chinese in its weight: nothing to warn of.
  const View fine =
      VStack({Text("Full Moon 🌕 in Cancer ♋ ✨").font(font).foregroundColor(Color::white()),
              Text("金星 ☿♃ 달").font(font)});
  EXPECT_TRUE(warningsOf(fine, {320, 80}).empty());
  const RenderedImage image = draw(Text("🌕").font(Font::custom("Roobert-Regular", 40)), {60, 60});
  bool coloured = false;  // the full moon's pale yellow, not the text's own colour
  for (double x = 5; x < 55 && !coloured; x += 1) {
    for (double y = 5; y < 55 && !coloured; y += 1) {
      const RGBA p = image.pixelAt({x, y});
      // No grey can pass this test, since red above 200 and blue below 180 cannot be equal. Black
      // or white text ink therefore never counts as colour, and alpha 255 rules out blended edges.
      coloured = p.alpha == 255 && p.red > 200 && p.green > 180 && p.blue < 180;
    }
  }
  EXPECT_TRUE(coloured) << "the emoji drew in colour";
}

TEST(FontSetTest, BrokenFontMapsAreErrors) {
  ScopedTemporaryDirectory dir("ui-test");
  // The directory is still empty, so there is no fonts.json to read.
  EXPECT_FALSE(FontSet::load(dir.path()).ok());
  // The stream is a temporary, closed at the end of the statement, so the map is fully on disk
  // before the load below reads it.
  std::ofstream(dir.path() / "fonts.json")
      << R"({"faces": {"Roobert-Regular": {"file": "gone.otf", "family": "Inter"}}})";
  const auto missing = FontSet::load(dir.path());
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("gone.otf"), std::string::npos);
  std::ofstream(dir.path() / "fonts.json") << "{not json";
  const auto broken = FontSet::load(dir.path());
  ASSERT_FALSE(broken.ok());
  // Column 2 is the letter n: the brace at column 1 is valid JSON, and what follows it is not.
  EXPECT_NE(broken.error().find("fonts.json: malformed JSON at line 1, column 2"),
            std::string::npos)
      << broken.error();
}

TEST(FontSetTest, AnotherSetComesAndGoesWithoutDisturbingTheShared) {
  auto shared = fonts();
  ASSERT_TRUE(shared);
  for (int i = 0; i < 3; ++i) {
    // A separate set over the packaged fonts, let go at the end of each round. Measuring with it
    // first makes sure it was really in use and not merely loaded.
    auto other = FontSet::load(Bundle::resourcesDirectory() / "Fonts");
    ASSERT_TRUE(other.ok()) << other.error();
    EXPECT_GT(
        FontTextMeasurer(*other)
            .measure("Moon", {Font::custom("Roobert-Bold", 12), 0}, std::nullopt, std::nullopt)
            .size.width,
        0);
  }
  // Measured after the three other sets are gone: had their teardown taken down something the sets
  // have in common, the shared one would fail here.
  EXPECT_GT(FontTextMeasurer(shared)
                .measure("Moon", {Font::custom("Roobert-Bold", 12), 0}, std::nullopt, std::nullopt)
                .size.width,
            0);
}

TEST(FontTextMeasurerTest, FitsTextOnTheRealFaces) {
  const FontTextMeasurer measurer(fonts());
  const Font face = Font::custom("Roobert-SemiBold", 14);
  const std::string longText =
      "I am grounded, calm and open to everything this new moon brings into my life today and "
      "tomorrow and on every day after that, again and again.";
  // The cases climb through the fitting steps: the text fits as it is, shrinks to fit, shrinks and
  // is still cut, or is cut at full size because no minimum scale allows shrinking.
  struct Case {
    std::string name;
    View text;
    double width;
    int lines;  // expected line count (by height)
    bool scaled, truncated;
  } cases[] = {
      {"short text keeps its size on one line", Text("Aries").lineLimit(5).minimumScaleFactor(0.8),
       128, 1, false, false},
      {"long text shrinks within five lines",
       Text(longText.substr(0, 95)).lineLimit(5).minimumScaleFactor(0.8), 128, 5, true, false},
      {"longer text is truncated at the minimum scale",
       Text(longText + " " + longText).lineLimit(5).minimumScaleFactor(0.8), 128, 5, true, true},
      {"without a minimum scale it truncates at once", Text(longText).lineLimit(2), 128, 2, false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The frame is 400 points high, far more than five lines at 14 points need, so just the width
    // and the line limit constrain the text.
    const LayoutResult result =
        layout(c.text.font(face).id("t").frame(c.width, 400, Alignment::topLeading()),
               {c.width, 400}, {}, measurer);
    const LayoutBox* box = result.find("t");
    ASSERT_NE(box, nullptr);
    const auto& draw = std::get<TextDraw>(box->draw);
    EXPECT_EQ(draw.scale < 1, c.scaled) << draw.scale;
    if (c.scaled) {
      // Shrinking must stop at the minimum scale: at 0.8 the 14 point face goes no lower than 11.2
      // points.
      EXPECT_GE(draw.scale, 0.8);
    }
    EXPECT_EQ(draw.truncated, c.truncated);
    EXPECT_LE(box->frame.width, c.width);
    // The line count is not read from the layout but derived: box height divided by the height of
    // one line in the drawn style. Five lines must give a quotient between 4.99 and 5.01.
    const double lineHeight = measurer.lineHeight(draw.style);
    EXPECT_NEAR(box->frame.height / lineHeight, c.lines, 0.01) << result.dump();
  }
}

TEST(FontTextMeasurerTest, MonospacedDigitsHaveEqualWidths) {
  const FontTextMeasurer measurer(fonts());
  auto width = [&](const char* text, bool mono) {
    Font f = Font::custom("Roobert-SemiBold", 12);
    f.monospacedDigits = mono;
    return measurer.measure(text, {f, 0}, std::nullopt, std::nullopt).size.width;
  };
  // This is the premise of the next check: in the plain face 1 is narrower than 0. If the two were
  // equally wide anyway, equal widths with monospaced digits would prove nothing.
  EXPECT_LT(width("11:11", false), width("00:00", false));
  EXPECT_DOUBLE_EQ(width("11:11", true), width("00:00", true));
  // Tracking adds space between characters.
  const Font f = Font::custom("Roobert-Regular", 10);
  // Four characters have three gaps, and 3 x 0.5 is 1.5. Space added after the last character as
  // well would give 2.0 and fail.
  EXPECT_NEAR(measurer.measure("abcd", {f, 0.5}, std::nullopt, std::nullopt).size.width -
                  measurer.measure("abcd", {f, 0}, std::nullopt, std::nullopt).size.width,
              1.5, 0.01);
}

TEST(RendererTest, PixelProbes) {
  const ColorValue gold(0.97, 0.71, 0.30);
  Environment env;
  env.now = Date{7200};  // a quarter of the eight hours gone
  // Offsets keep the pieces apart on the black background, so a probe meets one piece at most. The
  // bar fills from the left by itself; with three quarters remaining it would cover x 0 to 75, and
  // the scale of -1 mirrors that to 25 to 100.
  const View view = ZStack(Alignment::topLeading(),
                           {View(Color::rgb(0, 0, 1)).frame(20, 20).opacity(0.5),
                            View(Color::red()).frame(40, 40).clipShape(Circle()).offset(60, 0),
                            ProgressView({{0}, {28800}}, true)
                                .tint(gold)
                                .scaleEffect(-1, 2)
                                .frame(100, 8)
                                .offset(0, 50),
                            Image("no_such_picture").resizable().frame(20, 20).offset(0, 70),
                            Text("Hi")
                                .font(Font::custom("Roobert-Bold", 30))
                                .foregroundColor(Color::white())
                                .offset(30, 60)})
                        .frame(100, 100, Alignment::topLeading())
                        .containerBackground(Color::black());
  const RenderedImage image = draw(view, {100, 100}, 2, env);
  EXPECT_EQ(image.bitmap.width, 200);
  // Half of 255 is 127.5, which comes out as 128.
  EXPECT_EQ(image.pixelAt({10, 10}), (RGBA{0, 0, 128, 255}));    // half-transparent blue on black
  EXPECT_EQ(image.pixelAt({80, 20}), (RGBA{255, 59, 48, 255}));  // circle centre
  // The point lies inside the 40 x 40 square but about 27 points from the circle's centre at (80,
  // 20), beyond its radius of 20, so the background must show.
  EXPECT_EQ(image.pixelAt({61, 1}), (RGBA{0, 0, 0, 255}));       // clipped corner
  // Height 54 is the middle of the bar's frame, which starts at 50 and is 8 high. The gold is
  // checked by thresholds, not exactly, as the probe is after the side that is filled.
  const RGBA bar = image.pixelAt({90, 54});                      // mirrored: gold on the right
  EXPECT_GT(bar.red, 200);
  EXPECT_GT(bar.green, 150);
  EXPECT_LT(image.pixelAt({10, 54}).red, 100);               // the emptied quarter, left
  EXPECT_EQ(image.pixelAt({10, 80}), (RGBA{0, 0, 0, 255}));  // missing picture: nothing
  int white = 0;                                             // the text left ink
  // Half a point is one pixel at scale 2, so the loops visit each pixel of the 40 x 40 point area
  // once. Only fully white ones count, which leaves out smoothed glyph edges.
  for (double x = 30; x < 70; x += 0.5) {
    for (double y = 60; y < 100; y += 0.5)
      white += image.pixelAt({x, y}) == RGBA{255, 255, 255, 255};
  }
  EXPECT_GT(white, 50);
}

TEST(RendererTest, DrawsCataloguePicturesStretchedToTheirFrame) {
  ScopedTemporaryDirectory dir("ui-test");
  // A 10 x 10 picture whose left half is green and whose right half stays transparent, so
  // stretching shows in where the green ends.
  std::ofstream(dir.path() / "half.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
         R"(<rect x="0" y="0" width="5" height="10" fill="#00ff00"/></svg>)";
  const AssetCatalog catalog = assetCatalogIn(dir.path());
  // With no spacing, the stretched copy takes x 0 to 40 and the plain one x 40 to 50 at its own 10
  // x 10, aligned to the top. Its green therefore covers x 40 to 45 and y 0 to 10.
  const View view =
      HStack(VerticalAlignment::top, 0, {Image("half").resizable().frame(40, 20), Image("half")});
  const RenderedImage image = draw(view, {50, 20}, 1, {}, catalog);
  EXPECT_EQ(image.pixelAt({5, 10}), (RGBA{0, 255, 0, 255}));
  EXPECT_EQ(image.pixelAt({19, 10}), (RGBA{0, 255, 0, 255}));  // stretched to 20 of 40
  EXPECT_EQ(image.pixelAt({25, 10}).alpha, 0);
  EXPECT_EQ(image.pixelAt({42, 5}), (RGBA{0, 255, 0, 255}));  // at its own size
}

TEST(RendererTest, RenderPNGWritesTheFileAndReturnsTapTargets) {
  ScopedTemporaryDirectory dir("ui-test");
  const View view = View(Color::white()).widgetURL("widget://calendar");
  auto drawn = renderPNG(view, {158, 158}, 3, {}, Date{0}, dir.path() / "w.png");
  ASSERT_TRUE(drawn.ok()) << drawn.error();
  ASSERT_EQ(drawn->tapTargets.size(), 1u);
  // Tap targets are in points: the rectangle stays 158 wide although the file has 474 pixels
  // across.
  EXPECT_EQ(drawn->tapTargets[0], (TapTarget{{0, 0, 158, 158}, "widget://calendar", ""}));
  auto decoded = decodeImageFile(dir.path() / "w.png");
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ((*decoded)->width, 474);
  // With 474 pixels to a row, index 1000 is column 52 of the third row, well inside the picture,
  // and must be opaque white.
  EXPECT_EQ((*decoded)->pixels[1000], 0xFFFFFFFFu);

  // One failure for each precondition: a scale below 1, a size with no width, and a folder that
  // does not exist, which the writer does not create.
  EXPECT_FALSE(renderPNG(view, {158, 158}, 0, {}, Date{0}, dir.path() / "x.png").ok());
  EXPECT_FALSE(renderPNG(view, {0, 158}, 2, {}, Date{0}, dir.path() / "x.png").ok());
  EXPECT_FALSE(renderPNG(view, {158, 158}, 2, {}, Date{0}, dir.path() / "no" / "x.png").ok());
}

// The file's header and its pixels as straight RGBA bytes, through libpng's own reader.
struct DecodedPNG {
  png_uint_32 width = 0, height = 0, format = 0;
  std::vector<std::uint8_t> rgba;
};

// Uses libpng's simplified reader, which wants the structure zeroed and its version set before the
// first call. If the header cannot be read, the zero sizes returned make the callers' comparisons
// fail.
DecodedPNG readPNG(const std::filesystem::path& file) {
  DecodedPNG decoded;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    ADD_FAILURE() << file << ": " << image.message;
    return decoded;
  }
  decoded.width = image.width;
  decoded.height = image.height;
  // Must be taken before the next line overwrites it: at this point it tells what the file holds,
  // RGB or RGBA, and afterwards what the reader is asked to deliver.
  decoded.format = image.format;
  image.format = PNG_FORMAT_RGBA;
  // The size macro works from the format just set, so it counts four bytes a pixel even for an RGB
  // file. The reader fills in alpha 255 there.
  decoded.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) {
    ADD_FAILURE() << file << ": " << image.message;
    png_image_free(&image);
  }
  return decoded;
}

// The reference writer. Cairo borrows the bitmap's memory, so the bitmap must outlive the surface;
// the const is cast away only because the call takes a mutable pointer, and writing a PNG just
// reads. EXPECT is used so that the surface is destroyed even after a failure.
void writeWithCairo(const Bitmap& b, const std::filesystem::path& file) {
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(b.pixels.data())),
      CAIRO_FORMAT_ARGB32, b.width, b.height, b.width * 4);
  EXPECT_EQ(cairo_surface_write_to_png(surface, file.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

// Every alpha with colours across its whole premultiplied range (and a few beyond it, which
// premultiplied data should not hold but a bitmap can), or only opaque pixels.
Bitmap testPattern(bool opaque, int width = 256) {
  // At the default width of 256, x runs once through every alpha from 0 to 255. Wider patterns are
  // made only opaque, because x would no longer fit the eight alpha bits.
  Bitmap b{width, 64, 1, {}};
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      const std::uint32_t a = opaque ? 255 : static_cast<std::uint32_t>(x);
      auto channel = [&](int salt) {
        // The remainder by a + 1 keeps a channel at or below its alpha, as premultiplied data
        // requires. For x 100, y 1 and salt 7, c is 737 % 256 = 225, and 225 % 101 = 23. Row 0
        // skips this step and so holds the values beyond the range; at alpha 255 the remainder
        // changes nothing.
        const std::uint32_t c = static_cast<std::uint32_t>((y * 37 + x * salt) % 256);
        return y == 0 ? c : (a == 0 ? 0 : c % (a + 1));
      };
      b.pixels.push_back(a << 24 | channel(7) << 16 | channel(13) << 8 | channel(29));
    }
  }
  return b;
}

TEST(PNGWriterTest, FilesReadBackToTheSamePixelsAsTheDrawingLibrarysOwnWriter) {
  ScopedTemporaryDirectory dir("ui-test");
  // Opaque but for the very last pixel, far past the first rows.
  Bitmap lastTranslucent = testPattern(true, 259);
  // One translucent pixel at the very end must turn the whole file into RGBA, so a scan for
  // opacity that stopped early would be caught.
  lastTranslucent.pixels.back() = 0x80402010u;
  // Format is the layout expected in the file: RGB when no pixel is translucent, RGBA otherwise.
  // The small bitmaps cover rows of one and two pixels, where three-byte packing has the least
  // room.
  const struct {
    std::string name;
    Bitmap bitmap;
    png_uint_32 format;
  } cases[] = {
      {"translucent", testPattern(false), PNG_FORMAT_RGBA},
      {"opaque", testPattern(true), PNG_FORMAT_RGB},
      {"opaque, a width no multiple of four", testPattern(true, 259), PNG_FORMAT_RGB},
      {"opaque but the last pixel", lastTranslucent, PNG_FORMAT_RGBA},
      {"one transparent pixel", {1, 1, 1, {0x00000000u}}, PNG_FORMAT_RGBA},
      {"one column", {1, 3, 1, {0xFF102030u, 0x80402010u, 0x01010000u}}, PNG_FORMAT_RGBA},
      {"one opaque column", {1, 3, 1, {0xFF102030u, 0xFF402010u, 0xFF010000u}}, PNG_FORMAT_RGB},
      {"two opaque columns",
       {2, 2, 1, {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u}},
       PNG_FORMAT_RGB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RenderedImage kept{c.bitmap};
    // Written first, from an image the writer may not change. The canvas below is a copy because
    // that overload spends its pixels, and the bitmap is still needed for cairo and for the
    // failure message.
    ASSERT_TRUE(writePNG(kept, dir.path() / "kept.png").ok());
    // A canvas of bare pixels, given away: an opaque one's rows are made in its own pixels, and
    // the file is the same.
    std::vector<std::uint32_t> canvas(c.bitmap.pixels.begin(), c.bitmap.pixels.end());
    ASSERT_TRUE(
        writePNG(canvas.data(), {c.bitmap.width, c.bitmap.height}, dir.path() / "canvas.png").ok());
    // Whole files are compared, so the two overloads must agree in format and compression too, not
    // just in the decoded colours.
    EXPECT_EQ(testing::fileBytes(dir.path() / "canvas.png"),
              testing::fileBytes(dir.path() / "kept.png"));
    writeWithCairo(c.bitmap, dir.path() / "cairo.png");
    const DecodedPNG ours = readPNG(dir.path() / "kept.png");
    const DecodedPNG theirs = readPNG(dir.path() / "cairo.png");
    EXPECT_EQ(ours.width, static_cast<png_uint_32>(c.bitmap.width));
    EXPECT_EQ(ours.height, static_cast<png_uint_32>(c.bitmap.height));
    EXPECT_EQ(ours.format, c.format);
    // Cairo also drops the alpha channel for opaque pictures, so the choice of format has to match
    // as well.
    EXPECT_EQ(ours.format, theirs.format);
    ASSERT_EQ(ours.rgba.size(), c.bitmap.pixels.size() * 4);
    ASSERT_EQ(ours.rgba.size(), theirs.rgba.size());
    for (size_t i = 0; i < ours.rgba.size(); i += 4) {
      // Exact equality, not nearness: turning premultiplied colour straight involves rounding, and
      // a difference of one in a channel fails. The message gives the pixel's index and its source
      // value.
      ASSERT_TRUE(std::equal(&ours.rgba[i], &ours.rgba[i] + 4, &theirs.rgba[i]))
          << "pixel " << i / 4 << " 0x" << std::hex << c.bitmap.pixels[i / 4];
    }
  }
}

TEST(PNGWriterTest, WritesAValidFileOrReportsWhyNot) {
  ScopedTemporaryDirectory dir("ui-test");
  const std::filesystem::path file = dir.path() / "p.png";
  ASSERT_TRUE(writePNG({testPattern(false)}, file).ok());
  const DecodedPNG decoded = readPNG(file);
  EXPECT_EQ(decoded.width, 256u);
  EXPECT_EQ(decoded.height, 64u);
  // Straight colour: premultiplied 0x80 of 0x80 alpha is full intensity.
  RenderedImage half{{2, 1, 1, {0x80800000u, 0x80008000u}}};
  ASSERT_TRUE(writePNG(half, file).ok());
  EXPECT_EQ(readPNG(file).rgba, (std::vector<std::uint8_t>{255, 0, 0, 128, 0, 255, 0, 128}));

  // Error is a fragment the message must contain; the file's path must appear in it too. The last
  // bitmap claims 2 x 2 but holds one pixel, which has to be refused before any pixel beyond it is
  // read.
  const struct {
    std::string name;
    Bitmap bitmap;
    std::filesystem::path file;
    std::string error;
  } bad[] = {
      {"missing folder", {1, 1, 1, {0xFF000000u}}, dir.path() / "no" / "x.png", "cannot write"},
      {"a folder", {1, 1, 1, {0xFF000000u}}, dir.path(), "cannot write"},
      {"no pixels", {0, 0, 1, {}}, dir.path() / "e.png", "no pixels"},
      {"short pixels", {2, 2, 1, {0xFF000000u}}, dir.path() / "s.png", "pixel count"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    Status written = writePNG({c.bitmap}, c.file);
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.error().find(c.error), std::string::npos) << written.error();
    EXPECT_NE(written.error().find(c.file.string()), std::string::npos) << written.error();
    // In the folder case the target is the temporary directory itself, which exists before and
    // after, so absence can be checked only for the others.
    if (c.file != dir.path()) {
      EXPECT_FALSE(std::filesystem::exists(c.file));
    }
  }
  // Nothing written aside is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    // Files written aside are recognised by a leading dot. The iterator does not list the dot
    // entries for the directory and its parent, so the good p.png is what should remain.
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

TEST(PNGWriterTest, ALinkAtTheOutputIsReplacedNeverWrittenThrough) {
  ScopedTemporaryDirectory dir("ui-test");
  const std::filesystem::path outside = dir.path() / "outside.txt";
  std::ofstream(outside) << "keep me";
  // The output gets a folder of its own, apart from the link's target, so that its entries can be
  // counted at the end.
  std::filesystem::create_directories(dir.path() / "out");
  const std::filesystem::path file = dir.path() / "out" / "p.png";
  std::filesystem::create_symlink(outside, file);

  ASSERT_TRUE(writePNG({testPattern(false)}, file).ok());
  std::ifstream in(outside);
  // Had the writer opened the path and followed the link, this text would have been overwritten
  // with PNG data.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_EQ(readPNG(file).width, 256u);
  // The single entry is the picture, so neither the link nor a file written aside is left next to
  // it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "out"),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace platform::ui
