#include "tools/appgroup/SkyCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/FileContents.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/TemporaryDirectory.h"

namespace nivora::tools::demo {
namespace {

namespace fs = std::filesystem;
using platform::TimeZone;

size_t skyFiles(const fs::path& folder) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    count += entry.path().filename().string().starts_with("sky-");
  return count;
}

TEST(SkyCacheTest, ASkyReadsBackAsItWasWritten) {
  const auto sky = computeSky({2024, 3, 15}, 10, *TimeZone::named("Europe/Paris"));
  ASSERT_TRUE(sky) << sky.error();
  ASSERT_FALSE(sky->transits.empty());
  ASSERT_TRUE(sky->fullMoon);
  // Through the text, as the cache keeps it.
  const auto parsed = platform::json::parse(encodeSky(*sky).dump());
  ASSERT_TRUE(parsed);
  const auto decoded = decodeSky(*parsed);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(*decoded, *sky);
}

TEST(SkyCacheTest, ASkyIsKeptForTheSameDaysAndZoneAndADamagedOneIsMadeAgain) {
  platform::ScopedTemporaryDirectory folder("sky-cache");
  const TimeZone paris = *TimeZone::named("Europe/Paris");
  const auto first = cachedSky({2024, 3, 15}, 10, paris, folder.path());
  ASSERT_TRUE(first) << first.error();
  ASSERT_EQ(skyFiles(folder.path()), 1u);
  const fs::path file = fs::directory_iterator(folder.path())->path();

  // What the file holds is what the next seeding of the same days and zone gets: a changed sign
  // there comes back.
  auto kept = platform::json::parse(*platform::readFile(file, 1 << 22));
  ASSERT_TRUE(kept);
  (*kept)["sky"]["calendar"][0][3] = (first->calendar[0].sign % 12) + 1;
  std::ofstream(file) << kept->dump();
  const auto again = cachedSky({2024, 3, 15}, 10, paris, folder.path());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->calendar[0].sign, (first->calendar[0].sign % 12) + 1);

  // Another zone, another day count: skies of their own.
  ASSERT_TRUE(cachedSky({2024, 3, 15}, 10, *TimeZone::named("Asia/Tokyo"), folder.path()));
  ASSERT_TRUE(cachedSky({2024, 3, 15}, 11, paris, folder.path()));
  EXPECT_EQ(skyFiles(folder.path()), 3u);

  // A file that is not a sky, or the sky of another key, or one without its full moon, is
  // computed again and replaced.
  platform::json::Json withoutFullMoon = *kept;
  withoutFullMoon["sky"].erase("fullMoon");
  for (const std::string& damage :
       {std::string("not json"), std::string(R"({"key":"sky v1 other","sky":{}})"),
        withoutFullMoon.dump(),
        std::string(R"({"key":")") + skyKey({2024, 3, 15}, 10, paris) +
            R"(","sky":{"first":"2024-03-15","calendar":[[99,0,1,1]],"transits":[]}})"}) {
    std::ofstream(file) << damage;
    const auto made = cachedSky({2024, 3, 15}, 10, paris, folder.path());
    ASSERT_TRUE(made) << damage;
    EXPECT_EQ(*made, *first) << damage;
  }
}

TEST(SkyCacheTest, TheFolderKeepsOnlyTheMostRecentSkies) {
  platform::ScopedTemporaryDirectory folder("sky-cache-prune");
  std::ofstream(folder.path() / "notes.txt") << "mine";
  for (size_t i = 0; i < kKeptSkies + 3; ++i) {
    std::ofstream(folder.path() / ("sky-" + std::to_string(i) + ".json")) << "{}";
    fs::last_write_time(folder.path() / ("sky-" + std::to_string(i) + ".json"),
                        fs::file_time_type::clock::now() - std::chrono::hours(100 - i));
  }
  ASSERT_TRUE(cachedSky({2024, 3, 15}, 3, TimeZone::utc(), folder.path()));
  EXPECT_EQ(skyFiles(folder.path()), kKeptSkies);
  EXPECT_TRUE(fs::exists(folder.path() / "notes.txt"));
  EXPECT_FALSE(fs::exists(folder.path() / "sky-0.json")) << "the oldest goes first";
}

}  // namespace
}  // namespace nivora::tools::demo
