/*
 * Checks the onboarding records' strict decoding and the fixed look of the activity. The fixture
 * presents a given state with constant attributes, lays out one presentation and counts the
 * pictures in its box tree. Two different states are compared by layout and by pixels to show that
 * the records have no effect on the drawing.
 */
#include "NivoraWidgetExtension/LiveActivities/OnboardingLiveActivityWidget.h"

#include <gtest/gtest.h>

#include "platform/foundation/Device.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/Drawing.h"
#include "platform/widgetkit/ActivityPresentation.h"

namespace nivora {
namespace {

using platform::ActivityPresentation;
using platform::json::Json;
using namespace platform::ui;
using ContentState = OnboardingLiveActivityAttributes::ContentState;

TEST(OnboardingLiveActivityAttributes, EveryMemberIsRequired) {
  // An integer passes for "progress" and an unknown member is ignored. A missing member, null, a
  // number written as text, a fractional step and a value that is not an object each fail the
  // whole record.
  const struct {
    const char* json;
    bool decodes;
  } states[] = {
      {R"({"progress":0.5,"currentStep":2,"totalSteps":4})", true},
      {R"({"progress":1,"currentStep":1,"totalSteps":3,"extra":null})", true},
      {R"({"progress":0.5,"currentStep":2})", false},
      {R"({"progress":null,"currentStep":2,"totalSteps":4})", false},
      {R"({"progress":0.5,"currentStep":"2","totalSteps":4})", false},
      {R"({"progress":0.5,"currentStep":2.5,"totalSteps":4})", false},
      {"[]", false},
  };
  for (const auto& c : states) {
    SCOPED_TRACE(c.json);
    auto state = ContentState::decode(Json::parse(c.json));
    EXPECT_EQ(state.ok(), c.decodes);
    if (state.ok()) {
      // Encoding and decoding again must give an equal record, which catches a member name that
      // differs between encode() and decode().
      EXPECT_EQ(ContentState::decode(state->encode()).value(), *state);
    }
  }
  // The half second in 5.5 shows that the date keeps its fraction on the way through.
  auto attributes = OnboardingLiveActivityAttributes::decode(
      Json::parse(R"({"sessionId":"s1","startDate":5.5})"));
  ASSERT_TRUE(attributes.ok()) << attributes.error();
  EXPECT_EQ(attributes->encode(), Json::parse(R"({"sessionId":"s1","startDate":5.5})"));
  EXPECT_FALSE(OnboardingLiveActivityAttributes::decode(Json::parse(R"({"sessionId":"s1"})")).ok());
  // Dates are accepted as a number of seconds; calendar text is refused.
  EXPECT_FALSE(OnboardingLiveActivityAttributes::decode(
                   Json::parse(R"({"sessionId":"s1","startDate":"2024-01-01"})"))
                   .ok());
}

// Runs states through body(), as a host would, so the decoding of both records is part of what
// these tests exercise.
class OnboardingPresentationsTest : public ::testing::Test {
 protected:
  static platform::ActivityContent present(const char* state) {
    auto content = OnboardingLiveActivityWidget{}.body().present(
        Json::parse(R"({"sessionId":"s1","startDate":0})"), Json::parse(state), false);
    EXPECT_TRUE(content.ok()) << content.error();
    return std::move(content).value();
  }
  static LayoutResult laidOut(const platform::ActivityContent& content, ActivityPresentation p) {
    Environment env;
    const DrawingTextMeasurer measurer;
    const DrawingAssetSizes assets;
    const View view = platform::activityPresentationView(content, p);
    return layout(view, platform::activityPresentationSize(view, p, 393, env, measurer, assets),
                  env, measurer, assets);
  }
  // Walks the box tree depth first and adds up the matches of each subtree.
  static int images(const LayoutBox& box) {
    // The comparison yields 0 or 1 for this box. The asset name is tested as well as the kind, so
    // an image of something else would not be counted.
    int n = box.kind == "Image" && box.detail.find("onb_activity_img") != std::string::npos;
    for (const LayoutBox& child : box.children) n += images(child);
    return n;
  }

  // The title is looked up by the device's language, so it is pinned for the text check.
  platform::Device::Override device_{platform::Date{}, "UTC", "en_US"};
};

TEST_F(OnboardingPresentationsTest, TheRecordsDoNotChangeWhatIsDrawn) {
  const platform::ActivityContent first =
      present(R"({"progress":0.5,"currentStep":2,"totalSteps":4})");
  const platform::ActivityContent last =
      present(R"({"progress":1,"currentStep":4,"totalSteps":4})");
  // Goes through the whole list of presentations, so one added there is covered without a change
  // here.
  for (ActivityPresentation p : platform::kActivityPresentations) {
    SCOPED_TRACE(std::string(platform::activityPresentationName(p)));
    const LayoutResult a = laidOut(first, p);
    const LayoutResult b = laidOut(last, p);
    // Equal dumps compare the laid-out boxes; the pixels further down compare what is finally
    // drawn from them.
    EXPECT_EQ(a.dump(), b.dump());
    EXPECT_TRUE(a.tapTargets.empty());
    auto pa = drawDisplayList(makeDisplayList(a), 1);
    auto pb = drawDisplayList(makeDisplayList(b), 1);
    // Both drawings must have succeeded before their bitmaps are read through the arrow operator.
    ASSERT_TRUE(pa.ok() && pb.ok());
    EXPECT_EQ(pa->bitmap.pixels, pb->bitmap.pixels);
  }
}

TEST_F(OnboardingPresentationsTest, ThePictureEverywhereButTheCompactLeadingSide) {
  const platform::ActivityContent content =
      present(R"({"progress":0.5,"currentStep":2,"totalSteps":4})");
  // Zero here is a real expectation: the leading side is deliberately an empty view, and the
  // picture sits on the trailing side.
  EXPECT_EQ(images(laidOut(content, ActivityPresentation::compactLeading).root), 0);
  for (ActivityPresentation p :
       {ActivityPresentation::lockScreen, ActivityPresentation::expanded,
        ActivityPresentation::compactTrailing, ActivityPresentation::minimal}) {
    SCOPED_TRACE(std::string(platform::activityPresentationName(p)));
    EXPECT_EQ(images(laidOut(content, p).root), 1);
  }
  const LayoutResult lockScreen = laidOut(content, ActivityPresentation::lockScreen);
  EXPECT_EQ(lockScreen.find("title")->drawnText(), "Nivora");
  // The black strip fills the presentation: a corner is black, not the grey backdrop.
  auto image = drawDisplayList(makeDisplayList(lockScreen), 1);
  // The pixel at (1, 1) lies within the strip's padding of 16 and 12 points, so neither picture
  // nor title can cover it and the background shows.
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image->pixelAt({1, 1}), (RenderedImage::RGBA{0, 0, 0, 255}));
}

}  // namespace
}  // namespace nivora
