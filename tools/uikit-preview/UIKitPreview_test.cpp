#include "tools/uikit-preview/UIKitPreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bundle/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/testing/TestSupport.h"
#include "platform/uikit/UIImage.h"

// fontconfig leaks a few patterns when several processes build its cache at the same moment.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace nivora::tools {
namespace {

namespace fs = std::filesystem;
using Json = platform::json::Json;

using platform::testing::CommandRun;

CommandRun run(const std::vector<std::string>& arguments) {
  return platform::testing::runCommand(runUIKitPreview, "uikit-preview", arguments);
}

class UIKitPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.ok()); }

  fs::path write(const std::string& name, const std::string& text) {
    fs::path path = scratch_.path() / name;
    std::ofstream(path) << text;
    return path;
  }

  platform::ScopedTemporaryDirectory scratch_{"nivora-uikit-preview"};
};

// A card under the safe area with a dot in its middle, its frames known to the point.
const char* const kCard = R"({
  "views": {"id": "screen", "class": "UIView", "subviews": [
    {"id": "card", "class": "UIView", "subviews": [{"id": "dot", "class": "UIButton"}]}]},
  "constraints": ["card.top == root.safeArea.top + 10", "card.leading == root.leading + 20",
                  "card.width == 101", "card.height == 50",
                  "dot.centerX == card.centerX", "dot.centerY == card.centerY",
                  "dot.width == 10", "dot.height == 10"]
})";

TEST_F(UIKitPreviewTest, PrintsTheDeviceAndTheFramesInTreeOrder) {
  const CommandRun outcome = run({write("card.json", kCard).string(), "--device", "iphone-se"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out,
            R"({"device":{"name":"iphone-se","width":375,"height":667,"scale":2},"frames":{)"
            R"("screen":{"x":0,"y":0,"width":375,"height":667},)"
            R"("card":{"x":20,"y":30,"width":101,"height":50},)"
            R"("dot":{"x":65.5,"y":50,"width":10,"height":10}},"conflicts":[]})"
            "\n");
  EXPECT_TRUE(outcome.err.empty()) << outcome.err;
}

TEST_F(UIKitPreviewTest, ListsTheConstraintsTheEngineDropped) {
  const CommandRun outcome = run({write("conflict.json", R"({
    "views": {"id": "root", "class": "UIView", "subviews": [{"id": "box", "class": "UIView"}]},
    "constraints": ["box.top == root.top", "box.leading == root.leading", "box.height == 10",
                    "box.width == 100", "box.width == 120"]})")
                                      .string()});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const Json printed = Json::parse(outcome.out);
  EXPECT_EQ(printed["conflicts"], Json::array({"box.width == 120"}));
  EXPECT_EQ(printed["frames"]["box"], (Json{{"x", 0}, {"y", 0}, {"width", 100}, {"height", 10}}));
  // The engine's own report went to standard error.
  EXPECT_NE(outcome.err.find("<box.width == 100>"), std::string::npos) << outcome.err;
}

// Views whose frames the constraints leave free are listed, with what is free, and named on
// standard error; a stack's order settles its own views, so they are not.
TEST_F(UIKitPreviewTest, NamesTheViewsWhoseFramesTheConstraintsLeaveFree) {
  const CommandRun outcome = run({write("loose.json", R"({
    "views": {"id": "root", "class": "UIView", "subviews": [
      {"id": "card", "class": "UIView", "subviews": [{"id": "dot", "class": "UIView"}]},
      {"id": "row", "class": "UIStackView", "subviews": [
        {"id": "a", "class": "UIView"}, {"id": "b", "class": "UIView"}]}]},
    "constraints": ["card.top == root.top + 10", "card.leading == root.leading + 20",
                    "card.width == 100", "dot.centerX == card.centerX",
                    "dot.centerY == card.centerY", "dot.width == 10", "dot.height == 10",
                    "row.top == root.top + 200", "row.leading == root.leading",
                    "row.width == 300", "row.height == 40"]})")
                                      .string()});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const Json printed = Json::parse(outcome.out);
  EXPECT_EQ(printed["ambiguous"],
            Json::parse(R"([{"view":"card","free":["height"]},{"view":"dot","free":["y"]}])"));
  EXPECT_EQ(printed["frames"]["card"]["height"], 0);  // not below 0
  EXPECT_EQ(printed["frames"]["a"]["width"], 300);    // the first view takes the room
  EXPECT_EQ(outcome.err,
            "Ambiguous layout: the constraints do not fix the height of view \"card\"\n"
            "Ambiguous layout: the constraints do not fix the y of view \"dot\"\n");
}

TEST_F(UIKitPreviewTest, TheExampleStacksItsViewsInTheSafeAreaAndDrawsAtTheDevicesScale) {
  const fs::path example =
      platform::Bundle::resourcesDirectory() / "Interfaces" / "preview-example.json";
  const fs::path png = scratch_.path() / "example.png";
  const CommandRun outcome = run({example.string(), "--render", png.string()});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const Json printed = Json::parse(outcome.out);
  EXPECT_EQ(printed["device"],
            (Json{{"name", "iphone-15"}, {"width", 393}, {"height", 852}, {"scale", 3}}));
  EXPECT_EQ(printed["conflicts"], Json::array());
  const Json& frames = printed["frames"];
  std::vector<std::string> order;
  for (const auto& [id, frame] : frames.items()) order.push_back(id);
  EXPECT_EQ(order,
            (std::vector<std::string>{"root", "stack", "title", "body", "placeholder", "button"}));

  // A column 16 points inside the safe area (59 at the top), 12 points between its views.
  EXPECT_EQ(frames["stack"]["x"], 16);
  EXPECT_EQ(frames["stack"]["y"], 75);
  EXPECT_EQ(frames["stack"]["width"], 361);
  double y = 75;
  for (const char* id : {"title", "body", "placeholder", "button"}) {
    SCOPED_TRACE(id);
    const Json& frame = frames[id];
    EXPECT_EQ(frame["x"], 16);
    EXPECT_NEAR(frame["y"].get<double>(), y, 0.34);  // edges sit on the pixel grid
    EXPECT_GT(frame["height"].get<double>(), 0);
    y = frame["y"].get<double>() + frame["height"].get<double>() + 12;
  }
  EXPECT_EQ(frames["body"]["width"], 361);
  EXPECT_EQ(frames["placeholder"]["width"], 361);
  EXPECT_NEAR(frames["placeholder"]["height"].get<double>(), 180.5, 0.34);  // half its width
  EXPECT_EQ(frames["button"]["width"], 200);
  EXPECT_EQ(frames["button"]["height"], 50);
  EXPECT_GT(frames["body"]["height"].get<double>(), 2 * frames["title"]["height"].get<double>());

  // The picture has the screen's pixels and shows the placeholder's colour in its middle.
  std::ifstream file(png, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
  auto image = platform::UIImage::fromData(bytes);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->bitmap()->width, 393 * 3);
  ASSERT_EQ(image->bitmap()->height, 852 * 3);
  const Json& placeholder = frames["placeholder"];
  const int px = static_cast<int>((placeholder["x"].get<double>() + 180) * 3);
  const int py = static_cast<int>((placeholder["y"].get<double>() + 90) * 3);
  EXPECT_EQ(image->bitmap()->pixels[static_cast<size_t>(py) * image->bitmap()->width + px],
            0xFF2E2A4Fu);
}

TEST_F(UIKitPreviewTest, RefusesWhatItCannotServeWithOneLineAndAStatus) {
  const std::string card = write("card.json", kCard).string();
  const std::string broken = write("broken.json", "{\"views\": {\n\"id\": }").string();
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::string mentions;
  } cases[] = {
      {{card, "--device", "pixel-8"}, 2, "unknown device pixel-8 (known: iphone-15"},
      {{card, "--scale", "4"}, 2, "--scale: must be 1, 2 or 3"},
      {{card, "--scale", "two"}, 2, "--scale"},
      {{card, "--now", "yesterday"}, 2, "--now"},
      {{}, 2, "FILE is required"},
      {{card, "--frobnicate"}, 2, "--frobnicate"},
      {{(scratch_.path() / "absent.json").string()},
       1,
       "absent.json: cannot be read: no such file"},
      {{scratch_.path().string()}, 1, "cannot be read: a folder, not an interface file"},
      {{broken}, 1, "broken.json: malformed JSON at line 2"},
      {{card, "--render", (scratch_.path() / "no" / "such" / "folder.png").string()},
       1,
       "--render: cannot write"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mentions);
    const CommandRun outcome = run(c.arguments);
    EXPECT_EQ(outcome.status, c.code);
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
    EXPECT_EQ(outcome.err.rfind("uikit-preview: ", 0), 0u) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_NE(outcome.err.find(c.mentions), std::string::npos) << outcome.err;
  }
}

// Widths multiplied by a million down a chain overflow a double: the request fails naming the
// first view that cannot be placed, instead of printing null and 0 for the widths.
TEST_F(UIKitPreviewTest, AFrameThatOverflowsFailsTheRequest) {
  std::string views, constraints = R"("v0.width == 10")";
  for (int i = 0; i < 60; ++i) {
    views +=
        std::string(i ? "," : "") + R"({"id": "v)" + std::to_string(i) + R"(", "class": "UIView"})";
    constraints += ", \"v" + std::to_string(i) + ".top == root.top\", \"v" + std::to_string(i) +
                   ".leading == root.leading\", \"v" + std::to_string(i) + ".height == 10\"";
    if (i > 0) {
      constraints += ", \"v" + std::to_string(i) + ".width == v" + std::to_string(i - 1) +
                     ".width * 1000000\"";
    }
  }
  const std::string file = write("chain.json", R"({"views": {"id": "root", "class": "UIView",
      "subviews": [)" + views + R"(]}, "constraints": [)" +
                                                   constraints + "]}")
                               .string();
  const CommandRun outcome = run({file});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(outcome.out.empty()) << outcome.out;
  const std::size_t last = outcome.err.rfind("uikit-preview: view \"v");
  ASSERT_NE(last, std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("its frame overflows", last), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace nivora::tools
