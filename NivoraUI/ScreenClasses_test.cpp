#include "NivoraUI/ScreenClasses.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace nivora {

void PrintTo(const DeviceTypeFlags& flags, std::ostream* out) {
  *out << "{brow " << flags.IS_IPHONE_BROW << ", big " << flags.IS_IPHONE_BIG << ", 6 or less "
       << flags.IS_IPHONE_6_OR_LESS << "}";
}

namespace {

using platform::UIUserInterfaceIdiom;

struct DeviceCase {
  std::string device;
  double maxLength;
  DeviceTypeFlags flags;
};

// Every device the toolkit's screen knows; iphone-15's 852 x 3 is exactly 2556 pixels: not big.
const DeviceCase kDevices[] = {
    {"iphone-15", 852, {.IS_IPHONE_BROW = true}},
    {"iphone-15-plus", 932, {.IS_IPHONE_BROW = true, .IS_IPHONE_BIG = true}},
    {"iphone-13-mini", 812, {.IS_IPHONE_BROW = true}},
    {"iphone-se", 667, {.IS_IPHONE_6_OR_LESS = true}},
    {"ipad-mini", 1133, {}},
    {"ipad-air", 1180, {}},
    {"ipad-pro-13", 1366, {}},
};

TEST(ScreenClassesTest, EveryDeviceScreen) {
  ASSERT_EQ(std::size(kDevices), platform::deviceCatalogue().size());
  for (const auto& c : kDevices) {
    SCOPED_TRACE(c.device);
    const auto screen = platform::deviceScreen(c.device);
    ASSERT_TRUE(screen);
    const double length = screenMaxLength(screen->size);
    EXPECT_EQ(length, c.maxLength);
    EXPECT_EQ(deviceTypeFlags(length, screen->scale, screen->idiom), c.flags);
  }
}

TEST(ScreenClassesTest, ThresholdsAndIdioms) {
  const auto phone = UIUserInterfaceIdiom::phone;
  const auto pad = UIUserInterfaceIdiom::pad;
  const struct {
    platform::CGSize screen;
    double scale;
    UIUserInterfaceIdiom idiom;
    DeviceTypeFlags flags;
  } cases[] = {
      {{390, 844}, 3, phone, {.IS_IPHONE_BROW = true}},  // 2532 pixels
      {{844, 390}, 3, phone, {.IS_IPHONE_BROW = true}},  // landscape: the long side counts
      {{430, 932}, 3, phone, {.IS_IPHONE_BROW = true, .IS_IPHONE_BIG = true}},  // 2796 pixels
      {{375, 667}, 2, phone, {.IS_IPHONE_6_OR_LESS = true}},
      {{375, 812}, 3, phone, {.IS_IPHONE_BROW = true}},  // exactly 812: brow
      {{375, 811.5}, 3, phone, {}},
      {{320, 700}, 2, phone, {}},  // exactly 700: not 6 or less
      {{320, 699.5}, 2, phone, {.IS_IPHONE_6_OR_LESS = true}},
      {{393, 852.5}, 3, phone, {.IS_IPHONE_BROW = true, .IS_IPHONE_BIG = true}},
      {{400, 1278}, 2, phone, {.IS_IPHONE_BROW = true}},  // 2556 pixels: not big
      {{375, 667}, 2, pad, {}},
      {{430, 932}, 3, pad, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.width) + " x " + std::to_string(c.screen.height) + " @" +
                 std::to_string(c.scale));
    EXPECT_EQ(deviceTypeFlags(screenMaxLength(c.screen), c.scale, c.idiom), c.flags);
  }
}

struct Snapshot {
  double width, height, maxLength, scale;
  bool brow, big, sixOrLess;
  bool operator==(const Snapshot&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
  return out << s.width << " x " << s.height << " (long " << s.maxLength << ") @" << s.scale
             << " brow " << s.brow << " big " << s.big << " 6 or less " << s.sixOrLess;
}

Snapshot readAll() {
  return {ScreenSize::SCREEN_WIDTH(),       ScreenSize::SCREEN_HEIGHT(),
          ScreenSize::SCREEN_MAX_LENGTH(),  ScreenSize::screenScale(),
          DeviceType::IS_IPHONE_BROW(),     DeviceType::IS_IPHONE_BIG(),
          DeviceType::IS_IPHONE_6_OR_LESS()};
}

TEST(ScreenClassesTest, ComputedOnceAndKeptWhenTheScreenChanges) {
  const std::string selected = platform::UIScreen::main().device().name;
  const Snapshot first = readAll();
  EXPECT_EQ(first.maxLength, std::max(first.width, first.height));
  for (const char* other : {"iphone-se", "ipad-pro-13", "iphone-15-plus"}) {
    ASSERT_TRUE(platform::UIScreen::select(other));
    EXPECT_EQ(readAll(), first) << other;
  }
  platform::UIScreen::select(selected);
}

// Runs in a fresh copy of this binary (the "threadsafe" death-test style re-executes it), where
// nothing has read the screen yet: selects the device, reads every value from several threads
// at once, and writes what they agreed on.
[[noreturn]] void firstReadOn(const std::string& device) {
  platform::UIScreen::select(device);
  std::vector<Snapshot> seen(8);
  {
    std::vector<std::jthread> threads;
    for (auto& s : seen) threads.emplace_back([&s] { s = readAll(); });
  }
  for (const auto& s : seen) {
    if (s != seen.front()) std::_Exit(1);
  }
  const Snapshot& s = seen.front();
  std::fprintf(stderr, "read %g %g %g %g %d %d %d\n", s.width, s.height, s.maxLength, s.scale,
               s.brow, s.big, s.sixOrLess);
  std::fflush(stderr);
  std::_Exit(0);  // no leak check or other exit work in the copy
}

TEST(ScreenClassesTest, TheDeviceSelectedBeforeTheFirstReadDecides) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // One device of each class; EveryDeviceScreen covers the rest through the same rules.
  const struct {
    std::string device;
    std::string read;
  } cases[] = {
      {"iphone-15", "393 852 852 3 1 0 0"},
      {"iphone-15-plus", "430 932 932 3 1 1 0"},
      {"iphone-se", "375 667 667 2 0 0 1"},
      {"ipad-air", "820 1180 1180 2 0 0 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    EXPECT_EXIT(firstReadOn(c.device), testing::ExitedWithCode(0), "read " + c.read + "\n");
  }
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace nivora
