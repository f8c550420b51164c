#include "platform/bundle/AssetCatalog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/TemporaryDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Format = AssetCatalog::Asset::Format;

// Stands in for the decoders: a file "size W H" is a W x H picture, anything else none.
std::optional<AssetCatalog::Size> fakeSize(const fs::path& file, Format) {
  std::ifstream in(file);
  std::string word;
  AssetCatalog::Size size;
  if (!(in >> word >> size.width >> size.height) || word != "size") return std::nullopt;
  return size;
}

std::string sized(int width, int height) {
  return "size " + std::to_string(width) + " " + std::to_string(height);
}

class AssetCatalogTest : public ::testing::Test {
 protected:
  void write(const std::string& file, const std::string& bytes) {
    std::ofstream(dir_.path() / file, std::ios::binary) << bytes;
  }
  AssetCatalog catalog() const { return AssetCatalog(dir_.path(), &fakeSize); }

  ScopedTemporaryDirectory dir_;
};

TEST_F(AssetCatalogTest, LooksUpPlainCaseSensitiveNamesOnly) {
  write("Moon.svg", sized(10, 20));
  write("moon.png", sized(30, 30));
  write("both.svg", sized(8, 8));
  write("both.png", sized(16, 16));
  write("broken.svg", "<svg");
  write("broken.png", sized(5, 6));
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
  EXPECT_EQ(catalog().asset("broken")->width, 5);
  EXPECT_EQ(upper->file, dir_.path() / "Moon.svg");
  EXPECT_TRUE(AssetCatalog(dir_.path() / "absent", &fakeSize).names().empty());
  EXPECT_FALSE(AssetCatalog(dir_.path() / "absent", &fakeSize).asset("Moon").has_value());
  EXPECT_FALSE(AssetCatalog(dir_.path(), nullptr).asset("Moon").has_value());
}

}  // namespace
}  // namespace platform
