#include "tools/showcase/NivoraUIShowcase.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/foundation/Json.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/testing/TestSupport.h"
#include "platform/ui/Drawing.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace nivora::tools {
namespace {

using platform::testing::CommandRun;

CommandRun run(const std::vector<std::string>& args) {
  return platform::testing::runCommand(runShowcase, "NivoraUIShowcase", args);
}

// The screen classes are fixed once per process, so one run serves every check.
TEST(ShowcaseTest, OneScreenWithEveryToolkitView) {
  for (const auto& [args, status] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{"--device", "pixel-9"}, 2}, {{"--frobnicate"}, 2}}) {
    const CommandRun refused = run(args);
    EXPECT_EQ(refused.status, status) << args[0];
    EXPECT_TRUE(refused.out.empty());
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  }

  platform::ScopedTemporaryDirectory dir;
  const std::string png = (dir.path() / "showcase.png").string();
  const CommandRun served = run({"--device", "iphone-15", "--render", png});
  ASSERT_EQ(served.status, 0) << served.err;
  EXPECT_TRUE(served.err.empty()) << served.err;  // no constraint conflicts
  const auto doc = platform::json::Json::parse(served.out);
  EXPECT_EQ(doc["model"], "simulator/sandbox");  // this machine is an x86_64
  EXPECT_EQ(doc["screen"], (platform::json::Json{
                               {"width", 393}, {"height", 852}, {"maxLength", 852}, {"scale", 3}}));
  EXPECT_EQ(doc["idiom"], "phone");
  EXPECT_EQ(doc["flags"], (platform::json::Json{{"IS_IPHONE_BROW", true},
                                                {"IS_IPHONE_BIG", false},
                                                {"IS_IPHONE_6_OR_LESS", false}}));
  EXPECT_EQ(doc["titleFontSize"], 29);

  const auto& f = doc["frames"];
  for (const char* name : {"title", "autoLayoutGradient", "radialOrangeGradient",
                           "radialGradientBadge", "radialGradient", "picture", "blur",
                           "buttonAtRest", "buttonPressed", "wellTappableImage", "touchArea"}) {
    EXPECT_TRUE(f.contains(name)) << name;
  }
  auto number = [&](const char* name, const char* key) { return f[name][key].get<double>(); };
  // The column sits 16 points under the safe area, 20 in from the sides.
  EXPECT_EQ(number("title", "x"), 20);
  EXPECT_EQ(number("title", "y"), 59 + 16);
  // The blur covers the right half of the picture.
  EXPECT_NEAR(number("blur", "x"), number("picture", "x") + number("picture", "width") / 2, 0.34);
  EXPECT_NEAR(number("blur", "height"), number("picture", "height"), 1e-9);
  // The pressed button is caught halfway into its press: smaller than the one at rest.
  EXPECT_LT(number("buttonPressed", "width"), number("buttonAtRest", "width") - 1);
  // The touch area is the image's bounds 40 points out on every side.
  EXPECT_NEAR(number("touchArea", "x"), number("wellTappableImage", "x") - 40, 1e-9);
  EXPECT_NEAR(number("touchArea", "width"), number("wellTappableImage", "width") + 80, 1e-9);

  auto picture = (*platform::ui::drawing())->decodeImageFile(png, 1, {});
  ASSERT_TRUE(picture.ok()) << picture.error();
  EXPECT_EQ((*picture)->width, 393 * 3);
  EXPECT_EQ((*picture)->height, 852 * 3);

  const CommandRun unwritable = run({"--render", (dir.path() / "missing" / "x.png").string()});
  EXPECT_EQ(unwritable.status, 1);
}

}  // namespace
}  // namespace nivora::tools
