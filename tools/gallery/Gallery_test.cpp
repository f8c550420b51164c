#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/defaults/PropertyListValue.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/testing/TestSupport.h"
#include "platform/ui/Drawing.h"
#include "tools/gallery/GalleryCommand.h"
#include "tools/gallery/GalleryPage.h"
#include "tools/gallery/GalleryStores.h"
#include "tools/gallery/SnapshotCompare.h"

namespace nivora::tools {
namespace {

namespace fs = std::filesystem;
using Json = platform::json::Json;

class GalleryFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = platform::temporaryDirectory() /
            ("gallery-test-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "ref");
    fs::create_directories(root_ / "now");
  }
  void TearDown() override { fs::remove_all(root_); }

  // A solid picture with `changed` pixels of another colour, written as PNG.
  void picture(const fs::path& file, int width, int height, int changed = 0) {
    platform::ui::RenderedImage image;
    image.bitmap.width = width;
    image.bitmap.height = height;
    image.bitmap.pixels.assign(static_cast<size_t>(width) * height, 0xFF336699);
    for (int i = 0; i < changed; ++i) image.bitmap.pixels[i] = 0xFF33669C + (i % 2);
    auto drawing = platform::ui::drawing();
    ASSERT_TRUE(drawing.ok()) << drawing.error();
    fs::create_directories(file.parent_path());
    ASSERT_TRUE((*drawing)->writePNG(image, file).ok());
  }

  // gallery.json listing the pictures (id → file).
  static void manifest(const fs::path& dir, const std::vector<GalleryPicture>& pictures) {
    Json json;
    json["pictures"] = Json::array();
    for (const GalleryPicture& picture : pictures) json["pictures"].push_back(toJson(picture));
    std::ofstream(dir / "gallery.json") << json.dump();
  }

  static GalleryPicture entry(const std::string& id) {
    GalleryPicture picture;
    picture.id = id;
    picture.strip = id;
    picture.file = "pictures/" + id + ".png";
    picture.width = 4;
    picture.height = 3;
    return picture;
  }

  fs::path root_;
};

TEST_F(GalleryFolders, ComparisonPairsPicturesByIdAndHonoursTheTolerance) {
  // same: identical; faint: components 3 and 4 apart; moved: 0xC0 apart; resized; gone; new.
  for (const char* id : {"same", "faint", "moved", "resized", "gone"}) {
    picture(root_ / "ref/pictures" / (std::string(id) + ".png"), 4, 3);
  }
  picture(root_ / "now/pictures/same.png", 4, 3);
  picture(root_ / "now/pictures/faint.png", 4, 3, 2);
  picture(root_ / "now/pictures/moved.png", 4, 3);
  {
    platform::ui::RenderedImage image;
    image.bitmap = {4, 3, 1, std::vector<uint32_t>(12, 0xFF336699)};
    image.bitmap.pixels[5] = 0xFFF36699;
    ASSERT_TRUE((*platform::ui::drawing())->writePNG(image, root_ / "now/pictures/moved.png"));
  }
  picture(root_ / "now/pictures/resized.png", 5, 3);
  picture(root_ / "now/pictures/new.png", 4, 3);
  manifest(root_ / "ref",
           {entry("same"), entry("faint"), entry("moved"), entry("resized"), entry("gone")});
  const std::vector<GalleryPicture> current = {entry("same"), entry("faint"), entry("moved"),
                                               entry("resized"), entry("new")};

  struct Case {
    int tolerance;
    std::vector<std::string> changed;
  };
  for (const Case& c : {Case{0, {"faint", "moved", "resized"}}, Case{4, {"moved", "resized"}},
                        Case{255, {"resized"}}}) {
    auto report = compareGalleries(root_ / "now", current, root_ / "ref", c.tolerance);
    ASSERT_TRUE(report.ok()) << report.error();
    std::vector<std::string> changed;
    for (const PictureChange& change : report->changed) changed.push_back(change.id);
    EXPECT_EQ(changed, c.changed) << "tolerance " << c.tolerance;
    ASSERT_EQ(report->added.size(), 1u);
    EXPECT_EQ(report->added[0].id, "new");
    ASSERT_EQ(report->removed.size(), 1u);
    EXPECT_EQ(report->removed[0].id, "gone");
    // The removed picture is copied beside the current gallery, for the page.
    EXPECT_TRUE(fs::is_regular_file(root_ / "now" / report->removed[0].file));
    EXPECT_TRUE(report->anyChange());
  }

  auto report = compareGalleries(root_ / "now", current, root_ / "ref", 0);
  ASSERT_TRUE(report.ok());
  const PictureChange& moved = report->changed[1];
  EXPECT_EQ(moved.changedPixels, 1);
  EXPECT_DOUBLE_EQ(moved.changedShare, 1.0 / 12);
  // The difference image marks the moved pixel and fades the rest.
  auto difference =
      (*platform::ui::drawing())->decodeImageFile(root_ / "now" / moved.difference, 1, {});
  ASSERT_TRUE(difference.ok()) << difference.error();
  EXPECT_EQ((*difference)->pixels[5], 0xFFFF00FFu);
  EXPECT_NE((*difference)->pixels[0], 0xFF336699u);
  EXPECT_EQ(report->changed[2].note, "size 4x3 → 5x3");
}

// gallery.json is outside input: names that leave the reference folder (absolute, "..", a link
// out of it) are read as missing pictures, and nothing outside is copied into the output.
TEST_F(GalleryFolders, ReferenceNamesOutsideTheReferenceFolderAreNotRead) {
  picture(root_ / "secret.png", 4, 3);
  fs::create_directories(root_ / "ref/pictures");
  fs::create_symlink(root_ / "secret.png", root_ / "ref/pictures/link.png");
  picture(root_ / "ref/pictures/inside.png", 4, 3);
  const std::vector<std::pair<std::string, std::string>> names = {
      {"absolute", (root_ / "secret.png").string()},
      {"climbing", "../secret.png"},
      {"climbing-later", "pictures/../../secret.png"},
      {"linked", "pictures/link.png"},
      {"gone", "../secret.png"},
      {"inside", "pictures/./inside.png"}};
  std::vector<GalleryPicture> reference, current;
  for (const auto& [id, file] : names) {
    GalleryPicture old = entry(id);
    old.file = file;
    reference.push_back(old);
    if (id == "gone") continue;
    picture(root_ / "now/pictures" / (id + ".png"), 4, 3, 1);
    current.push_back(entry(id));
  }
  manifest(root_ / "ref", reference);
  auto report = compareGalleries(root_ / "now", current, root_ / "ref", 0);
  ASSERT_TRUE(report.ok()) << report.error();
  ASSERT_EQ(report->changed.size(), 5u);
  for (const PictureChange& change : report->changed) {
    SCOPED_TRACE(change.id);
    if (change.id == "inside") {
      EXPECT_EQ(change.changedPixels, 1);
      EXPECT_FALSE(change.reference.empty());
      continue;
    }
    EXPECT_NE(change.note.find("not a picture inside the reference gallery"), std::string::npos)
        << change.note;
    EXPECT_EQ(change.reference, "");
  }
  ASSERT_EQ(report->removed.size(), 1u);
  EXPECT_EQ(report->removed[0].file, "");
  // Only the picture inside was copied.
  std::vector<std::string> copied;
  for (const auto& file : fs::directory_iterator(root_ / "now/compare/reference"))
    copied.push_back(file.path().filename().string());
  EXPECT_EQ(copied, std::vector<std::string>{"inside.png"});
}

// A later comparison removes what the earlier one wrote and nothing a user keeps in compare/.
TEST_F(GalleryFolders, ComparingAgainRemovesOnlyWhatTheGalleryWrote) {
  for (const char* id : {"a", "b"}) {
    picture(root_ / "ref/pictures" / (std::string(id) + ".png"), 4, 3);
    picture(root_ / "now/pictures" / (std::string(id) + ".png"), 4, 3, 1);
  }
  manifest(root_ / "ref", {entry("a"), entry("b")});
  fs::create_directories(root_ / "now/compare/reference");
  std::ofstream(root_ / "now/compare/notes.txt") << "mine";
  std::ofstream(root_ / "now/compare/reference/kept.png") << "mine too";
  ASSERT_TRUE(compareGalleries(root_ / "now", {entry("a"), entry("b")}, root_ / "ref", 0).ok());
  EXPECT_TRUE(fs::is_regular_file(root_ / "now/compare/difference/b.png"));

  // b is now the same as its reference: its difference and copy from the first run go.
  picture(root_ / "now/pictures/b.png", 4, 3);
  auto report = compareGalleries(root_ / "now", {entry("a"), entry("b")}, root_ / "ref", 0);
  ASSERT_TRUE(report.ok()) << report.error();
  EXPECT_EQ(report->unchanged, 1);
  EXPECT_TRUE(fs::is_regular_file(root_ / "now/compare/difference/a.png"));
  EXPECT_FALSE(fs::exists(root_ / "now/compare/difference/b.png"));
  EXPECT_FALSE(fs::exists(root_ / "now/compare/reference/b.png"));
  EXPECT_EQ(platform::testing::fileBytes(root_ / "now/compare/notes.txt"), "mine");
  EXPECT_EQ(platform::testing::fileBytes(root_ / "now/compare/reference/kept.png"), "mine too");

  // A list planted to name files elsewhere removes nothing outside compare/'s own folders.
  std::ofstream(root_ / "keep.png") << "outside";
  std::ofstream(root_ / "now/compare/.written")
      << "../keep.png\ncompare/../../keep.png\ncompare/reference/../notes.txt\n"
      << (root_ / "keep.png").string() << "\n";
  ASSERT_TRUE(compareGalleries(root_ / "now", {entry("a"), entry("b")}, root_ / "ref", 0).ok());
  EXPECT_TRUE(fs::exists(root_ / "keep.png"));
  EXPECT_TRUE(fs::exists(root_ / "now/compare/notes.txt"));
}

// Accepting writes only inside the reference: a folder of it that is a link elsewhere is neither
// written through nor made folders in.
TEST_F(GalleryFolders, AcceptingNeverWritesThroughALinkOutOfTheReference) {
  manifest(root_ / "ref", {});
  fs::create_directories(root_ / "elsewhere");
  fs::create_directory_symlink(root_ / "elsewhere", root_ / "ref/pictures");
  GalleryPicture deep = entry("a");
  deep.file = "pictures/sub/a.png";
  picture(root_ / "now" / deep.file, 4, 3);
  manifest(root_ / "now", {deep});
  std::ofstream(root_ / "now/index.html") << "<!doctype html>";
  const platform::Status accepted = acceptGallery(root_ / "now", {deep}, root_ / "ref");
  ASSERT_FALSE(accepted.ok());
  EXPECT_NE(accepted.error().find("leads out of"), std::string::npos) << accepted.error();
  EXPECT_FALSE(fs::exists(root_ / "elsewhere/sub"));
}

TEST_F(GalleryFolders, AFolderThatIsNotAGalleryIsRefused) {
  auto report = compareGalleries(root_ / "now", {}, root_ / "ref", 2);
  ASSERT_FALSE(report.ok());
  EXPECT_NE(report.error().find("not a gallery"), std::string::npos);
  std::ofstream(root_ / "ref/gallery.json") << R"({"pictures":[{"id":3}]})";
  report = compareGalleries(root_ / "now", {}, root_ / "ref", 2);
  ASSERT_FALSE(report.ok());
  EXPECT_NE(report.error().find("damaged"), std::string::npos);
}

// Each language draws from a copy: the saved language set in it, the user's store untouched, and
// digests that follow the data but not the port of the gallery's picture server, one a value, so
// that a job keyed on what it reads redraws only when that changes.
TEST_F(GalleryFolders, StoreCopiesCarryTheDataAndTheLanguageAndLeaveTheSourceAlone) {
  using platform::PropertyListValue;
  using platform::UserDefaults;
  const fs::path source = root_ / "source";
  {
    auto widgets = UserDefaults::open(source, "group.nivora.widgets");
    ASSERT_TRUE(widgets.ok()) << widgets.error();
    ASSERT_TRUE((*widgets)->set("affirmationsWidgetData",
                                PropertyListValue(std::string(
                                    R"([{"imageName":"http://127.0.0.1:4000/pictures/a.png"}])"))));
    ASSERT_TRUE((*widgets)->set("WidgetSavedLocaleKey", PropertyListValue(std::string("de"))));
    ASSERT_TRUE((*widgets)->set("transitsWidgetPagerCounter", PropertyListValue(int64_t{3})));
  }
  fs::create_directories(source / "group.nivora.widgets/WidgetAffirmationImages");
  std::ofstream(source / "group.nivora.widgets/WidgetAffirmationImages/0a1b") << "PNG";
  auto copy = [&](const std::string& name, const std::string& language, const std::string& base) {
    auto digests = copyStoresForLanguage(source, root_ / name, language, base);
    EXPECT_TRUE(digests.ok()) << digests.error();
    return digests.ok() ? *digests : StoreDigests{};
  };
  const StoreDigests french = copy("fr", "fr", "http://127.0.0.1:4000/pictures");

  auto copied = UserDefaults::open(root_ / "fr", "group.nivora.widgets");
  ASSERT_TRUE(copied.ok());
  EXPECT_EQ((*copied)->string("WidgetSavedLocaleKey"), "fr");
  EXPECT_EQ((*copied)->integer("transitsWidgetPagerCounter"), 3);
  EXPECT_EQ(
      platform::testing::fileBytes(root_ / "fr/group.nivora.widgets/WidgetAffirmationImages/0a1b"),
      "PNG");
  auto standard = UserDefaults::openStandard(root_ / "fr", "NivoraWidgetExtension");
  ASSERT_TRUE(standard.ok());
  EXPECT_EQ((*standard)->string("SavedLocaleKey"), "fr");
  auto push = UserDefaults::open(root_ / "fr", "group.nivora.push");
  ASSERT_TRUE(push.ok());
  EXPECT_EQ((*push)->string("PushAugmenterSavedLocaleKey"), "fr");
  // The source keeps its language, and gains no suite it did not have.
  auto original = UserDefaults::open(source, "group.nivora.widgets");
  ASSERT_TRUE(original.ok());
  EXPECT_EQ((*original)->string("WidgetSavedLocaleKey"), "de");
  EXPECT_FALSE(fs::exists(source / "group.nivora.push"));
  EXPECT_FALSE(fs::exists(source / "NivoraWidgetExtension.standard"));

  // One digest a value; the language is not among them.
  std::vector<std::string> names;
  for (const auto& [name, digest] : french) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"group.nivora.widgets/WidgetAffirmationImages/0a1b",
                                             "group.nivora.widgets/affirmationsWidgetData",
                                             "group.nivora.widgets/transitsWidgetPagerCounter"}));
  const std::vector<std::string> everything = {"group.nivora.widgets/*"};
  const std::vector<std::string> counter = {"group.nivora.widgets/transitsWidgetPagerCounter"};
  const std::vector<std::string> affirmations = {"group.nivora.widgets/affirmationsWidgetData",
                                                 "group.nivora.widgets/WidgetAffirmationImages/*"};
  const auto reads = [](const StoreDigests& digests, const std::vector<std::string>& patterns) {
    return digestOfReads(digests, patterns);
  };
  EXPECT_EQ(copy("en", "en", "http://127.0.0.1:4000/pictures"), french);
  // The server's port is not part of a value's digest.
  ASSERT_TRUE((*original)->set(
      "affirmationsWidgetData",
      PropertyListValue(std::string(R"([{"imageName":"http://127.0.0.1:5000/pictures/a.png"}])"))));
  EXPECT_EQ(copy("en2", "en", "http://127.0.0.1:5000/pictures"), french);
  const StoreDigests other = copy("en3", "en", "http://127.0.0.1:4000/pictures");
  EXPECT_NE(reads(other, affirmations), reads(french, affirmations));
  EXPECT_NE(reads(other, everything), reads(french, everything));
  EXPECT_EQ(reads(other, counter), reads(french, counter));
  // A changed value changes what reads it, and only that.
  ASSERT_TRUE((*original)->set("transitsWidgetPagerCounter", PropertyListValue(int64_t{4})));
  const StoreDigests counted = copy("en4", "en", "http://127.0.0.1:5000/pictures");
  EXPECT_NE(reads(counted, counter), reads(french, counter));
  EXPECT_EQ(reads(counted, affirmations), reads(french, affirmations));
  // A value that appears where a reader looked is a change too; a changed cached picture is.
  const std::vector<std::string> missing = {"group.nivora.widgets/calendarDatesWidgetData"};
  ASSERT_TRUE((*original)->set("calendarDatesWidgetData", PropertyListValue(std::string("[]"))));
  std::ofstream(source / "group.nivora.widgets/WidgetAffirmationImages/0a1b") << "PNG2";
  const StoreDigests later = copy("en5", "en", "http://127.0.0.1:5000/pictures");
  EXPECT_NE(reads(later, missing), reads(counted, missing));
  EXPECT_NE(reads(later, affirmations), reads(counted, affirmations));
}

// Texts from a store end up in the page's data: none may close the script element.
TEST(GalleryPageTest, DataCannotEndTheScriptElement) {
  Json json;
  json["title"] = "</script><script>alert(1)</script> & <!--";
  const std::string safe = scriptSafeJson(json);
  EXPECT_EQ(safe.find('<'), std::string::npos);
  EXPECT_EQ(safe.find('>'), std::string::npos);
  auto parsed = platform::json::parse(safe);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(*parsed, json);
}

// The gallery started as "gallery args..." without a terminal.
platform::testing::CommandRun run(const std::vector<std::string>& args) {
  return platform::testing::runCommand(
      [](int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
        return runGallery(argc, argv, out, err, false);
      },
      "gallery", args);
}

TEST(GalleryCommandTest, AMalformedCommandLineExitsTwoWithTheReason) {
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {{}, "--out DIR is required"},
      {{"--out", "x", "--languages", "en,xx"}, "unknown language xx"},
      {{"--out", "x", "--devices", "nokia"}, "--devices: unknown device nokia (known: iphone-15"},
      {{"--out", "x", "--tolerance", "300"}, "--tolerance: must be 0 to 255"},
      {{"--out", "x", "--scale", "4"}, "--scale: must be 1, 2 or 3"},
      {{"--out", "x", "--now", "yesterday"}, "yesterday"},
      {{"--out", "x", "--compare", "/nonexistent"}, "is not a gallery"},
  };
  for (const Case& c : cases) {
    const platform::testing::CommandRun refused = run(c.arguments);
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find(c.reason), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
  }
}

// Two galleries into one folder: the second is refused before it touches anything, and the
// folder is free again once the first lets go.
TEST_F(GalleryFolders, OneGalleryAtATimeInAFolder) {
  const fs::path out = root_ / "now";
  std::ofstream(out / "index.html") << "the first gallery's page";
  {
    auto held = lockGalleryFolder(out);
    ASSERT_TRUE(held.ok()) << held.error();
    auto second = lockGalleryFolder(out);
    ASSERT_FALSE(second.ok());
    EXPECT_NE(second.error().find("another gallery is drawing into"), std::string::npos);

    const platform::testing::CommandRun refused = run({"--out", out.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("another gallery is drawing into"), std::string::npos)
        << refused.err;
    EXPECT_EQ(platform::testing::fileBytes(out / "index.html"), "the first gallery's page");
  }
  EXPECT_TRUE(lockGalleryFolder(out).ok());
}

}  // namespace
}  // namespace nivora::tools
