/*
 * Tests picture sizes and the catalogues built on them, using real files and the real decoders.
 * The first two tests write their pictures into temporary directories; the last asks the packaged
 * catalogue for a fixed list of names.
 */
#include "platform/ui/render/PictureSize.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/TemporaryDirectory.h"

namespace platform::ui {
namespace {

namespace fs = std::filesystem;
using Format = AssetCatalog::Asset::Format;

// Only the namespace attribute, not a document; svg() wraps it in an element.
constexpr const char* kSvg = R"(xmlns="http://www.w3.org/2000/svg")";

std::string svg(const std::string& attributes, const std::string& body = "") {
  return "<svg " + std::string(kSvg) + " " + attributes + ">" + body + "</svg>";
}

TEST(PictureSizeTest, SvgSizesAsLibrsvgReadsThem) {
  struct Case {
    std::string text;
    std::optional<std::pair<double, double>> size;
  };
  // Expected sizes use 96 pixels an inch, so 72pt gives 96 and 5mm gives 5 * 96 / 25.4, about
  // 18.9. A missing side follows the viewBox ratio: width 40 with a 20 by 10 box gives height 20.
  // The cut at 60 characters keeps the whole opening tag and drops only the closing one, so it
  // tests an unclosed document.
  const Case cases[] = {
      {svg(R"(viewBox="0 0 84 84")"), {{84, 84}}},
      {"\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- a > b -->\n<!DOCTYPE svg [ <!ENTITY x '>'> ]>\n" +
           svg("\n viewBox = ' -2, 4 , 24.5,1e1 ' ", "<g/>"),
       {{24.5, 10}}},
      {svg(R"(width="20px" height="30" viewBox="0 0 10 10")"), {{20, 30}}},
      {svg(R"(width="40" viewBox="0 0 20 10")"), {{40, 20}}},
      {svg(R"(height="5mm" viewBox="0 0 20 10")"), {{5 * 96 / 25.4 * 2, 5 * 96 / 25.4}}},
      {svg(R"(height="50%" viewBox="0 0 20 10")"), {{20, 10}}},
      {svg(R"(width="1in" height="72pt")"), {{96, 96}}},
      {R"(<svg:svg xmlns:svg="http://www.w3.org/2000/svg" width="3" height="4"/>)", {{3, 4}}},
      // Not pictures with a size: none.
      {"", std::nullopt},
      {"\x89PNG garbage \0\xFF", std::nullopt},
      {R"(<html viewBox="0 0 10 10"></html>)", std::nullopt},
      {svg(R"(viewBox="0 0 10 10")").substr(0, 60), std::nullopt},
      {svg(R"(viewBox="0 0 -10 10")"), std::nullopt},
      {svg(R"(viewBox="0 0 0 10")"), std::nullopt},
      {svg(R"(viewBox="0 0 nan 10")"), std::nullopt},
      {svg(R"(viewBox="0 0 10")"), std::nullopt},
      {svg(R"(width="1e400" height="10")"), std::nullopt},
      {svg(R"(width="10" height="10" width="20")"), std::nullopt},
      {svg(""), std::nullopt},
  };
  ScopedTemporaryDirectory dir("picture-size-test");
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new name for each case keeps pictureFileSize from answering with the remembered size of an
    // earlier one.
    const fs::path file = dir.path() / (std::to_string(index++) + ".svg");
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // size is asked for.
    std::ofstream(file, std::ios::binary) << c.text;
    const auto size = pictureFileSize(file, Format::svg);
    // Stops the test on a mismatch, so below this point either both sizes exist or neither does.
    ASSERT_EQ(size.has_value(), c.size.has_value());
    if (!size) continue;
    EXPECT_NEAR(size->width, c.size->first, 1e-9);
    EXPECT_NEAR(size->height, c.size->second, 1e-9);
  }
}

// The catalogue over the real readers: a file its decoder refuses is passed over for the next
// format of the same name.
TEST(PictureSizeTest, TheCatalogueTakesTheFirstFileItsDecoderReads) {
  ScopedTemporaryDirectory dir("picture-size-test");
  // Both moon files must fail: the SVG breaks off inside its tag, and the .webp holds SVG text,
  // which the decoder for its format refuses. The sun file shows that the catalogue still works
  // beside them.
  std::ofstream(dir.path() / "moon.svg") << "<svg";
  std::ofstream(dir.path() / "moon.webp") << svg(R"(viewBox="0 0 8 8")");  // not a WebP
  std::ofstream(dir.path() / "sun.svg") << svg(R"(width="12" height="6")");
  const AssetCatalog catalog = assetCatalogIn(dir.path());
  EXPECT_FALSE(catalog.asset("moon").has_value());
  const auto sun = catalog.asset("sun");
  ASSERT_TRUE(sun.has_value());
  EXPECT_EQ(sun->width, 12);
  EXPECT_EQ(sun->height, 6);
  EXPECT_EQ(catalog.names(), std::vector<std::string>{"sun"});
}

TEST(PackagedAssetCatalogTest, HoldsEveryPictureTheViewsName) {
  std::vector<std::string> required = {
      "widget_planet_sun",     "widget_planet_moon",      "widget_planet_mars",
      "widget_planet_mercury", "widget_planet_jupiter",   "widget_planet_venus",
      "widget_planet_saturn",  "widget_calendar_ellipse", "wi2_app_icon",
      "wi_app_icon",           "Widget_Affirmation_Stub", "widget_pager_chevron",
      "LA_App_Icon",           "onb_activity_img",        "new_moon_phase_64",
      "new_moon_phase_65"};
  // Phases 1 to 30 must exist, and the checks at the end make sure that 0 and 31 do not. 64 and 65
  // are listed by hand because they lie outside this run.
  for (int phase = 1; phase <= 30; ++phase)
    required.push_back("new_moon_phase_" + std::to_string(phase));
  for (const char* sign : {"aries", "taurus", "gemini", "cancer", "leo", "virgo", "libra",
                           "scorpio", "sagittarius", "capricorn", "aquarius", "pisces"})
    required.push_back(std::string("widget_") + sign);
  for (const char* body : {"sun", "moon", "mercury", "venus", "mars", "jupiter", "saturn", "uranus",
                           "neptune", "pluto"})
    required.push_back(std::string("PlanetObject_") + body);

  const AssetCatalog catalog = packagedAssetCatalog();
  for (const std::string& name : required) {
    SCOPED_TRACE(name);
    const auto asset = catalog.asset(name);
    // The first missing name ends the test, and the trace above tells which one it was.
    ASSERT_TRUE(asset.has_value());
    EXPECT_EQ(asset->format, Format::svg);
    EXPECT_GT(asset->width, 0);
    EXPECT_GT(asset->height, 0);
  }
  EXPECT_FALSE(catalog.asset("new_moon_phase_31").has_value());
  EXPECT_FALSE(catalog.asset("new_moon_phase_0").has_value());
}

}  // namespace
}  // namespace platform::ui
