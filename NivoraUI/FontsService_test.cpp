#include "NivoraUI/FontsService.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace nivora {
namespace {

using platform::UIFont;

TEST(FontsServiceTest, EachRoleGivesItsFaceAtTheExactSize) {
  const auto& fonts = FontsService::instance();
  const struct {
    UIFont font;
    std::string face;
    double size;
  } cases[] = {
      {fonts.headerFont(32), "Recoleta-Bold", 32},
      {fonts.roobertRegularFont(12.5), "Roobert-Regular", 12.5},
      {fonts.roobertMediumFont(14), "Roobert-Medium", 14},
      {fonts.roobertSemiBoldFont(17.25), "Roobert-SemiBold", 17.25},
      {fonts.roobertBoldFont(9), "Roobert-Bold", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face);
    EXPECT_EQ(c.font, (UIFont{c.face, c.size}));
  }
}

TEST(FontsServiceTest, FaceNamesForViewsThatAskByName) {
  EXPECT_EQ(FontFace::roobertRegular, "Roobert-Regular");
  EXPECT_EQ(FontFace::roobertMedium, "Roobert-Medium");
  EXPECT_EQ(FontFace::roobertSemiBold, "Roobert-SemiBold");
  EXPECT_EQ(FontsService::instance().roobertSemiBoldFont(11).faceName, FontFace::roobertSemiBold);
}

TEST(FontsServiceTest, OneSharedInstance) {
  static_assert(!std::is_copy_constructible_v<FontsService>);
  static_assert(!std::is_copy_assignable_v<FontsService>);
  EXPECT_EQ(&FontsService::instance(), &FontsService::instance());
}

}  // namespace
}  // namespace nivora
