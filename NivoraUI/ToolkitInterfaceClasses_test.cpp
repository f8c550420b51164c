#include "NivoraUI/ToolkitInterfaceClasses.h"

#include <gtest/gtest.h>

#include <string>

#include "NivoraUI/GradientViews.h"
#include "NivoraUI/LayoutHelpers.h"
#include "NivoraUI/TouchViews.h"
#include "NivoraUI/VisualEffectView.h"
#include "platform/uikit/InterfaceFile.h"
#include "platform/uikit/UILabel.h"

namespace nivora {
namespace {

using platform::UIView;

// A file whose top view holds the one view `view` (a JSON object) describes.
platform::Expected<platform::LoadedInterface> loadOne(const std::string& view) {
  registerToolkitInterfaceClasses();
  return platform::loadInterface(R"({"views":{"id":"root","class":"UIView","subviews":[)" + view +
                                 "]}}");
}

// Every toolkit view of the module is made from a file or refused with its reason.
TEST(ToolkitInterfaceClassesTest, EveryToolkitViewIsMadeFromAFileOrRefusedWithItsReason) {
  struct Case {
    std::string className;
    std::string refusal;  // empty: made
    bool (*isOfClass)(const UIView&);
  };
  const Case cases[] = {
      {"RadialGradientView", "",
       [](const UIView& v) { return dynamic_cast<const RadialGradientView*>(&v) != nullptr; }},
      {"VisualEffectView", "",
       [](const UIView& v) { return dynamic_cast<const VisualEffectView*>(&v) != nullptr; }},
      {"ResponsiveButton", "",
       [](const UIView& v) { return dynamic_cast<const ResponsiveButton*>(&v) != nullptr; }},
      {"WellTappableImageView", "",
       [](const UIView& v) { return dynamic_cast<const WellTappableImageView*>(&v) != nullptr; }},
      {"AbstractView", "AbstractView is built in code only", nullptr},
      {"AutoLayoutGradientView", "AutoLayoutGradientView is built in code only", nullptr},
      {"RadialOrangeGradientView", "RadialOrangeGradientView is built in code only", nullptr},
      {"RadialGradientBadgeView", "RadialGradientBadgeView is built in code only", nullptr},
      {"VerticalStackView",
       "VerticalStackView is made only with its distribution, spacing and alignment", nullptr},
      {"HorizontalStackView",
       "HorizontalStackView is made only with its distribution, spacing and alignment", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    auto loaded = loadOne(R"({"id":"v","class":")" + c.className + R"("})");
    if (!c.refusal.empty()) {
      ASSERT_FALSE(loaded.ok());
      EXPECT_EQ(loaded.error(), "view \"v\": class " + c.className +
                                    " cannot be made from an interface file: " + c.refusal);
      continue;
    }
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_TRUE(c.isOfClass(*loaded->views.at("v")));
  }
}

TEST(ToolkitInterfaceClassesTest, ViewsTakeTheirOwnAndTheirBaseClassesKeys) {
  auto loaded = loadOne(
      R"({"id":"blur","class":"VisualEffectView","blurRadius":12,"colorTint":"#336699",
          "colorTintAlpha":0.4,"saturationDeltaFactor":1.8,"scale":0.5,"subviews":[
         {"id":"press","class":"ResponsiveButton","title":"Open","titleColor":"#FFFFFF"},
         {"id":"icon","class":"WellTappableImageView","contentMode":"center"}]})");
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  auto& blur = dynamic_cast<VisualEffectView&>(*loaded->views.at("blur"));
  EXPECT_EQ(blur.blurRadius(), 12);
  ASSERT_TRUE(blur.colorTint());
  EXPECT_NEAR(blur.colorTint()->red, 0x33 / 255.0, 1e-9);
  EXPECT_EQ(blur.colorTint()->alpha, 0.4);
  EXPECT_EQ(blur.colorTintAlpha(), 0.4);
  EXPECT_EQ(blur.saturationDeltaFactor(), 1.8);
  EXPECT_EQ(blur.scale(), 0.5);
  EXPECT_EQ(dynamic_cast<ResponsiveButton&>(*loaded->views.at("press")).title(), "Open");
  EXPECT_EQ(loaded->views.at("icon")->contentMode(), platform::UIViewContentMode::center);
  // Made as in code: a new blur view's scale reads 1.
  auto plain = loadOne(R"({"id":"blur","class":"VisualEffectView"})");
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_EQ(dynamic_cast<VisualEffectView&>(*plain->views.at("blur")).scale(), 1);
}

// The styling properties every view gets, set from a file as the setters in code set them.
TEST(ToolkitInterfaceClassesTest, EveryViewTakesTheStylingProperties) {
  auto loaded = loadOne(
      R"({"id":"card","class":"UIView","nivoraCornerRadius":12,"nivoraBorderWidth":2,
          "nivoraBorderColor":"#FF000080","subviews":[
         {"id":"flat","class":"UILabel","clipsToBounds":true,"nivoraCornerRadius":0,
          "nivoraBorderColor":null}]})");
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  UIView& card = *loaded->views.at("card");
  EXPECT_EQ(nivoraCornerRadius(card), 12);
  EXPECT_TRUE(card.clipsToBounds());
  EXPECT_EQ(nivoraBorderWidth(card), 2);
  ASSERT_TRUE(nivoraBorderColor(card));
  EXPECT_NEAR(nivoraBorderColor(card)->alpha, 128 / 255.0, 1e-9);
  UIView& flat = *loaded->views.at("flat");
  EXPECT_FALSE(flat.clipsToBounds());  // a radius of 0 turns clipping off, after the key before it
  EXPECT_FALSE(nivoraBorderColor(flat));
}

TEST(ToolkitInterfaceClassesTest, BadValuesAndKeysOfOtherClassesAreNamed) {
  struct Case {
    std::string view;
    std::string error;
  };
  const Case cases[] = {
      {R"({"id":"v","class":"UIView","nivoraCornerRadius":-1})",
       R"(view "v", property "nivoraCornerRadius": must be from 0 to 1000000, found -1)"},
      {R"({"id":"v","class":"UIView","nivoraBorderWidth":"2"})",
       R"(view "v", property "nivoraBorderWidth": expected a number, found string)"},
      {R"({"id":"v","class":"UIView","nivoraBorderColor":"red"})",
       R"(view "v", property "nivoraBorderColor": expected "#RRGGBB" or "#RRGGBBAA", found "red" or null)"},
      {R"({"id":"v","class":"UIView","blurRadius":4})",
       R"(view "v": unknown property "blurRadius" for class UIView)"},
      {R"({"id":"v","class":"VisualEffectView","colorTintAlpha":0.5})",
       R"(view "v", property "colorTintAlpha": there is no tint to apply it to: "colorTint" comes first)"},
      {R"({"id":"v","class":"VisualEffectView","scale":0})",
       R"(view "v", property "scale": must be above 0)"},
      {R"({"id":"v","class":"VisualEffectView","blurRadus":4})",
       R"(view "v": unknown property "blurRadus" for class VisualEffectView)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    auto loaded = loadOne(c.view);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), c.error);
  }
}

}  // namespace
}  // namespace nivora
