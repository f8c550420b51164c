#include "NivoraUI/Style/UIColorGradient.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace nivora {
namespace {

using platform::ui::ColorValue;

ColorValue rgb(int red, int green, int blue, double alpha) {
  return {red / 255.0, green / 255.0, blue / 255.0, alpha};
}

TEST(UIColorGradientTest, PaletteColours) {
  EXPECT_EQ(UIColorGradient::raidialOrangePrimary(), rgb(0xf7, 0xb6, 0x4d, 1));
  EXPECT_EQ(UIColorGradient::radialOrangeSecondary(), rgb(0xd3, 0x77, 0x4d, 1));
}

TEST(UIColorGradientTest, EachColourIsOneObjectAcrossThreads) {
  constexpr int kThreads = 8;
  std::vector<const ColorValue*> primary(kThreads);
  std::vector<const ColorValue*> secondary(kThreads);
  {
    std::vector<std::jthread> threads;
    threads.reserve(kThreads);
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        primary[i] = &UIColorGradient::raidialOrangePrimary();
        secondary[i] = &UIColorGradient::radialOrangeSecondary();
      });
    }
  }
  EXPECT_NE(primary[0], secondary[0]);
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(primary[i], &UIColorGradient::raidialOrangePrimary());
    EXPECT_EQ(secondary[i], &UIColorGradient::radialOrangeSecondary());
  }
}

}  // namespace
}  // namespace nivora
