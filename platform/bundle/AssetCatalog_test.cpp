#include "platform/bundle/AssetCatalog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/TemporaryDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Format = AssetCatalog::Asset::Format;

std::string pngHeader(uint32_t width, uint32_t height) {
  std::string b("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<char>(v >> shift));
  return b + std::string("\x08\x06\0\0\0", 5);
}

class AssetCatalogTest : public ::testing::Test {
 protected:
  void write(const std::string& file, const std::string& bytes) {
    std::ofstream(dir_.path() / file, std::ios::binary) << bytes;
  }
  AssetCatalog catalog() const { return AssetCatalog(dir_.path()); }

  ScopedTemporaryDirectory dir_;
};

TEST_F(AssetCatalogTest, ReadsTheSvgRootElementSize) {
  struct Case {
    const char* text;
    std::optional<std::pair<double, double>> size;
  };
  const Case cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 84 84"/>)", {{84, 84}}},
      {"\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- a > b -->\n<!DOCTYPE svg [ <!ENTITY x '>'> ]>\n"
       "<svg\n viewBox = ' -2, 4 , 24.5,1e1 ' ><g/></svg>",
       {{24.5, 10}}},
      {R"(<svg width="20px" height="30" viewBox="0 0 10 10"></svg>)", {{20, 30}}},
      {R"(<svg width="40" viewBox="0 0 20 10"></svg>)", {{40, 20}}},
      {R"(<svg height="50%" viewBox="0 0 20 10"></svg>)", {{20, 10}}},
      {R"(<svg:svg xmlns:svg="http://www.w3.org/2000/svg" width="3" height="4"/>)", {{3, 4}}},
      // Not pictures with a size: none.
      {"", std::nullopt},
      {"\x89PNG garbage \0\xFF", std::nullopt},
      {R"(<html viewBox="0 0 10 10"></html>)", std::nullopt},
      {R"(<svgx viewBox="0 0 10 10"/>)", std::nullopt},
      {R"(<svg viewBox="0 0 10 10")", std::nullopt},
      {R"(<svg viewBox="0 0 10 10>)", std::nullopt},
      {R"(<svg viewBox=0 0 10 10>)", std::nullopt},
      {R"(<!-- never closed <svg viewBox="0 0 10 10"/>)", std::nullopt},
      {R"(<svg viewBox="0 0 -10 10"/>)", std::nullopt},
      {R"(<svg viewBox="0 0 0 10"/>)", std::nullopt},
      {R"(<svg viewBox="0 0 nan 10"/>)", std::nullopt},
      {R"(<svg viewBox="0 0 1e400 10"/>)", std::nullopt},
      {R"(<svg viewBox="0 0 10"/>)", std::nullopt},
      {R"(<svg viewBox="0 0 10 10 10"/>)", std::nullopt},
      {R"(<svg width="10em" height="10"/>)", std::nullopt},
      {R"(<svg/>)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write("picture.svg", c.text);
    const auto asset = catalog().asset("picture");
    ASSERT_EQ(asset.has_value(), c.size.has_value());
    if (!asset) continue;
    EXPECT_EQ(asset->format, Format::svg);
    EXPECT_EQ(asset->file, dir_.path() / "picture.svg");
    EXPECT_DOUBLE_EQ(asset->width, c.size->first);
    EXPECT_DOUBLE_EQ(asset->height, c.size->second);
  }
}

TEST_F(AssetCatalogTest, ReadsRasterHeaders) {
  struct Case {
    const char* file;
    std::string bytes;
    std::optional<std::pair<double, double>> size;
  };
  const std::string riff("RIFF\0\0\0\0WEBP", 12);
  const Case cases[] = {
      {"a.png", pngHeader(48, 32), {{48, 32}}},
      {"a.png", pngHeader(48, 32).substr(0, 20), std::nullopt},
      {"a.png", pngHeader(0, 32), std::nullopt},
      {"a.png", "\x88" + pngHeader(48, 32).substr(1), std::nullopt},
      {"a.jpg",
       std::string("\xFF\xD8\xFF\xE0\0\x04..\xFF\xC0\0\x11\x08\x01\x2C\x02\x58", 18),
       {{600, 300}}},
      {"a.jpeg", std::string("\xFF\xD8\xFF\xDA\0\x04..", 8), std::nullopt},
      {"a.jpg", std::string("\xFF\xD8\xFF\xE0\x7F\xFF", 6), std::nullopt},
      {"a.webp", riff + std::string("VP8X\0\0\0\0\0\0\0\0\x3F\0\0\x1F\0\0", 18), {{64, 32}}},
      {"a.webp", riff + "VP8X", std::nullopt},
  };
  // Each case in a folder of its own, all asking for the same name: a catalogue answers from
  // its own folder only.
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path folder = dir_.path() / std::to_string(index++);
    fs::create_directories(folder);
    std::ofstream(folder / c.file, std::ios::binary) << c.bytes;
    const auto asset = AssetCatalog(folder).asset("a");
    ASSERT_EQ(asset.has_value(), c.size.has_value());
    if (!asset) continue;
    EXPECT_DOUBLE_EQ(asset->width, c.size->first);
    EXPECT_DOUBLE_EQ(asset->height, c.size->second);
  }
}

TEST_F(AssetCatalogTest, LooksUpPlainCaseSensitiveNamesOnly) {
  write("Moon.svg", R"(<svg viewBox="0 0 10 20"/>)");
  write("moon.png", pngHeader(30, 30));
  write("both.svg", R"(<svg viewBox="0 0 8 8"/>)");
  write("both.png", pngHeader(16, 16));
  write("broken.svg", "<svg");
  write("broken.png", pngHeader(5, 6));
  write("notes.txt", "not a picture");
  fs::create_directories(dir_.path() / "folder.svg");

  const auto upper = catalog().asset("Moon");
  ASSERT_TRUE(upper.has_value());
  EXPECT_EQ(upper->format, Format::svg);
  EXPECT_EQ(upper->height, 20);
  const auto lower = catalog().asset("moon");
  ASSERT_TRUE(lower.has_value());
  EXPECT_EQ(lower->format, Format::png);
  EXPECT_EQ(catalog().asset("both")->format, Format::svg);
  EXPECT_EQ(catalog().asset("broken")->format, Format::png);

  for (const char* name : {"MOON", "mo", "notes", "folder", "", ".", "..", "../Moon", "x/../Moon",
                           "Moon.svg", "Moon\\", "Moon\n", "/Moon"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(catalog().asset(name).has_value());
  }
  EXPECT_EQ(catalog().names(), (std::vector<std::string>{"Moon", "both", "broken", "moon"}));
  EXPECT_TRUE(AssetCatalog(dir_.path() / "absent").names().empty());
  EXPECT_FALSE(AssetCatalog(dir_.path() / "absent").asset("Moon").has_value());
}

TEST(PackagedAssetCatalogTest, HoldsEveryPictureTheViewsName) {
  std::vector<std::string> required = {
      "widget_planet_sun",     "widget_planet_moon",      "widget_planet_mars",
      "widget_planet_mercury", "widget_planet_jupiter",   "widget_planet_venus",
      "widget_planet_saturn",  "widget_calendar_ellipse", "wi2_app_icon",
      "wi_app_icon",           "Widget_Affirmation_Stub", "widget_pager_chevron",
      "LA_App_Icon",           "onb_activity_img",        "new_moon_phase_64",
      "new_moon_phase_65"};
  for (int phase = 1; phase <= 30; ++phase)
    required.push_back("new_moon_phase_" + std::to_string(phase));
  for (const char* sign : {"aries", "taurus", "gemini", "cancer", "leo", "virgo", "libra",
                           "scorpio", "sagittarius", "capricorn", "aquarius", "pisces"})
    required.push_back(std::string("widget_") + sign);
  for (const char* body : {"sun", "moon", "mercury", "venus", "mars", "jupiter", "saturn", "uranus",
                           "neptune", "pluto"})
    required.push_back(std::string("PlanetObject_") + body);

  const AssetCatalog catalog = AssetCatalog::main();
  for (const std::string& name : required) {
    SCOPED_TRACE(name);
    const auto asset = catalog.asset(name);
    ASSERT_TRUE(asset.has_value());
    EXPECT_EQ(asset->format, Format::svg);
    EXPECT_GT(asset->width, 0);
    EXPECT_GT(asset->height, 0);
  }
  EXPECT_FALSE(catalog.asset("new_moon_phase_31").has_value());
  EXPECT_FALSE(catalog.asset("new_moon_phase_0").has_value());
}

}  // namespace
}  // namespace platform
