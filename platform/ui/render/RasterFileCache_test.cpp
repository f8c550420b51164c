#include "platform/ui/render/RasterFileCache.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "platform/foundation/FaultInjectionFileSystem.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/testing/TestSupport.h"
#include "platform/ui/render/FontTextMeasurer.h"
#include "platform/ui/render/Renderer.h"

namespace platform::ui {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 30, kHeight = 20;
constexpr size_t kHeaderBytes = 24;
// 24 + 30 * 20 * 4 = 2424 bytes: the size a stored picture must have, since rows carry no padding.
constexpr size_t kFileBytes = kHeaderBytes + size_t{kWidth} * kHeight * 4;

// Half-transparent and opaque parts, so premultiplied pixels of several alphas get stored.
const std::string kPicture = R"(<svg xmlns="http://www.w3.org/2000/svg" width="15" height="10">)"
                             R"(<rect width="15" height="10" fill="#3080ff" fill-opacity="0.5"/>)"
                             R"(<circle cx="7" cy="5" r="3" fill="#ff0000"/></svg>)";
const std::string kOtherPicture =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="15" height="10">)"
    R"(<rect width="15" height="10" fill="#3080ff" fill-opacity="0.5"/>)"
    R"(<circle cx="7" cy="5" r="3" fill="#ffff00"/></svg>)";

void writeBytes(const fs::path& file, const std::string& bytes) {
  // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
  // before the caller's next step. Truncation keeps the tail of a longer old file from surviving.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

void putWord(std::string& bytes, size_t offset, std::uint32_t word) {
  std::memcpy(bytes.data() + offset, &word, sizeof word);
}

// Stores the CRC-32 of the pixels in a raster file's header, as the cache's writer does.
void putChecksum(std::string& bytes) {
  // Offset 16 is the fifth header word, after magic, version, width and height. The sum covers
  // everything behind the header, so this must run after the last change to the pixels.
  putWord(bytes, 16,
          static_cast<std::uint32_t>(
              libdeflate_crc32(0, bytes.data() + kHeaderBytes, bytes.size() - kHeaderBytes)));
}

std::string pixelBytes(const RenderedImage& image) {
  return std::string(reinterpret_cast<const char*>(image.bitmap.pixels.data()),
                     image.bitmap.pixels.size() * 4);
}

class RasterFileCacheTest : public ::testing::Test {
 protected:
  // Drawn at scale 1 into a frame twice the picture's size, the picture fills the canvas, so the
  // canvas's pixels are the stored picture's pixels.
  // Each picture gets a catalogue folder of its own: a process lists each folder once.
  RenderedImage drawPicture(const std::string& name, const std::string& svg) {
    const fs::path folder = assets_.path() / name;
    fs::create_directories(folder);
    writeBytes(folder / (name + ".svg"), svg);
    const AssetCatalog catalog = assetCatalogIn(folder);
    const FontTextMeasurer measurer(fonts_);
    const CatalogAssetSizes sizes(catalog);
    const View view = Image(name).resizable().frame(kWidth, kHeight);
    auto image = play(makeDisplayList(layout(view, {kWidth, kHeight}, {}, measurer, sizes)), 1,
                      fonts_, catalog);
    // gtest's ASSERT macros need a function returning void, so a failed draw is recorded here and
    // an empty image goes back to the caller.
    EXPECT_TRUE(image.ok());
    return image.ok() ? *image : RenderedImage{};
  }

  fs::path folder() const { return cache_.path() / "nivora" / "rasters"; }

  // The finished files of the cache (not those being written).
  std::vector<fs::path> cacheFiles() const {
    // With an error code passed, a folder that does not exist gives an empty list instead of an
    // exception; the test that expects nothing stored relies on it. The order of the list is
    // whatever the directory yields.
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder(), ec)) {
      if (!entry.path().filename().string().starts_with(".")) files.push_back(entry.path());
    }
    return files;
  }

  // The fonts first: their cache must not follow XDG_CACHE_HOME into the temporary folder.
  std::shared_ptr<const FontSet> fonts_ = FontSet::shared();
  ScopedTemporaryDirectory assets_{"raster-assets"};
  ScopedTemporaryDirectory cache_{"raster-cache"};
  // Declared after cache_, whose path it takes. Members are destroyed in reverse order, so this
  // one ends before the folder it points at.
  ScopedEnvironment xdg_{"XDG_CACHE_HOME", cache_.path().c_str()};
};

TEST_F(RasterFileCacheTest, LaterDrawsReadTheStoredPixels) {
  ASSERT_TRUE(fonts_ && assets_.ok() && cache_.ok());
  const RenderedImage first = drawPicture("first", kPicture);
  const auto files = cacheFiles();
  ASSERT_EQ(files.size(), 1u);
  const std::string stored = platform::testing::fileBytes(files[0]);
  ASSERT_EQ(stored.size(), kFileBytes);
  EXPECT_TRUE(stored.substr(kHeaderBytes) == pixelBytes(first)) << "stored pixels differ";
  // The canvas's (15, 10) is the picture's (7.5, 5), inside the circle of radius 3 around (7, 5),
  // so the opaque red covers the half-transparent rectangle there.
  EXPECT_EQ(first.pixelAt({15, 10}), (RenderedImage::RGBA{255, 0, 0, 255}));

  // The same bytes under another name (another process would start with nothing in memory).
  const RenderedImage second = drawPicture("second", kPicture);
  EXPECT_TRUE(pixelBytes(second) == pixelBytes(first)) << "pixels differ";
  EXPECT_EQ(cacheFiles().size(), 1u);

  // Proof that the pixels come from the file: a file of opaque blue is drawn as such.
  std::string blue = stored;
  // 0xFF0000FF is alpha 255, red 0, green 0, blue 255. The checksum is renewed afterwards, or the
  // file would count as damaged and the picture would be drawn anew in its true colours.
  for (size_t at = kHeaderBytes; at < blue.size(); at += 4) putWord(blue, at, 0xFF0000FF);
  putChecksum(blue);
  writeBytes(files[0], blue);
  EXPECT_EQ(drawPicture("third", kPicture).pixelAt({15, 10}),
            (RenderedImage::RGBA{0, 0, 255, 255}));
}

TEST_F(RasterFileCacheTest, DamagedFilesAreIgnoredAndReplaced) {
  ASSERT_TRUE(fonts_ && assets_.ok() && cache_.ok());
  const RenderedImage reference = drawPicture("reference", kPicture);
  ASSERT_EQ(cacheFiles().size(), 1u);
  const fs::path file = cacheFiles()[0];
  const std::string good = platform::testing::fileBytes(file);
  ASSERT_EQ(good.size(), kFileBytes);

  const struct {
    const char* name;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"truncated", [](std::string& b) { b.resize(b.size() / 2); }},
      {"header only", [](std::string& b) { b.resize(kHeaderBytes); }},
      {"a byte too many", [](std::string& b) { b += 'x'; }},
      {"other magic", [](std::string& b) { b[0] = 'X'; }},
      {"other version", [](std::string& b) { putWord(b, 4, 99); }},
      // Same number of pixels, other shape.
      {"other size",
       [](std::string& b) {
         putWord(b, 8, kHeight);
         putWord(b, 12, kWidth);
       }},
      {"not premultiplied",
       [](std::string& b) {
         putWord(b, kHeaderBytes + 40, 0x10FFFFFF);
         putChecksum(b);
       }},
      // One component above its alpha, in each channel, and in the last pixel of a row.
      {"red above alpha",
       [](std::string& b) {
         putWord(b, kHeaderBytes + 44, 0x10200000);
         putChecksum(b);
       }},
      {"green above alpha",
       [](std::string& b) {
         putWord(b, kHeaderBytes + 48, 0x10002000);
         putChecksum(b);
       }},
      {"blue above alpha, last pixel of a row",
       [](std::string& b) {
         putWord(b, kHeaderBytes + 4 * (kWidth - 1), 0x10000020);
         putChecksum(b);
       }},
      // A valid header over pixels damaged later: each pixel still premultiplied.
      {"a pixel changed", [](std::string& b) { putWord(b, kHeaderBytes + 40, 0xFF000000); }},
      {"other checksum", [](std::string& b) { putWord(b, 16, 0x12345678); }},
      {"reserved word set", [](std::string& b) { putWord(b, 20, 1); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string damaged = good;
    c.damage(damaged);
    writeBytes(file, damaged);
    const RenderedImage image = drawPicture("copy" + std::to_string(n++), kPicture);
    EXPECT_TRUE(pixelBytes(image) == pixelBytes(reference)) << "pixels differ";
    EXPECT_TRUE(platform::testing::fileBytes(file) == good) << "the file was not replaced";
    EXPECT_EQ(cacheFiles().size(), 1u);
  }
}

TEST_F(RasterFileCacheTest, OtherContentMissesTheCache) {
  ASSERT_TRUE(fonts_ && assets_.ok() && cache_.ok());
  drawPicture("before", kPicture);
  ASSERT_EQ(cacheFiles().size(), 1u);
  // A file of opaque green for the first content: found again only for the same bytes.
  std::string green = platform::testing::fileBytes(cacheFiles()[0]);
  for (size_t at = kHeaderBytes; at < green.size(); at += 4) putWord(green, at, 0xFF00FF00);
  putChecksum(green);
  writeBytes(cacheFiles()[0], green);

  EXPECT_EQ(drawPicture("changed", kOtherPicture).pixelAt({15, 10}),
            (RenderedImage::RGBA{255, 255, 0, 255}));
  EXPECT_EQ(cacheFiles().size(), 2u);
  EXPECT_EQ(drawPicture("same", kPicture).pixelAt({15, 10}), (RenderedImage::RGBA{0, 255, 0, 255}));
}

TEST_F(RasterFileCacheTest, PicturesThatReadOtherFilesAreNotStored) {
  ASSERT_TRUE(fonts_ && assets_.ok() && cache_.ok());
  const RenderedImage image =
      drawPicture("outside", R"(<svg xmlns="http://www.w3.org/2000/svg" width="15" height="10">)"
                             R"(<image href="photo.png" width="15" height="10"/>)"
                             R"(<rect width="15" height="10" fill="#ff0000"/></svg>)");
  EXPECT_EQ(image.pixelAt({15, 10}), (RenderedImage::RGBA{255, 0, 0, 255}));
  EXPECT_TRUE(cacheFiles().empty());
}

TEST_F(RasterFileCacheTest, AnUnusableFolderStillDraws) {
  ASSERT_TRUE(fonts_ && assets_.ok() && cache_.ok());
  // With a regular file named nivora, the folder nivora/rasters cannot be created, so the store
  // fails; the draw has its surface by then and returns it all the same.
  writeBytes(cache_.path() / "nivora", "a file where the folder belongs");
  const RenderedImage image = drawPicture("unstored", kPicture);
  EXPECT_EQ(image.pixelAt({15, 10}), (RenderedImage::RGBA{255, 0, 0, 255}));
  EXPECT_TRUE(fs::is_regular_file(cache_.path() / "nivora"));
}

// The caches reach their files through the program's current file system: where it refuses every
// file, pictures are drawn all the same and nothing is stored.
TEST_F(RasterFileCacheTest, TheCachesGoThroughTheProgramsFileSystem) {
  ASSERT_TRUE(fonts_ && assets_.ok() && cache_.ok());
  FaultInjectionFileSystem faults(realFileSystem());
  faults.fail(FileCall::writeAside, ENOSPC, cache_.path());
  {
    ScopedFileSystem scoped(faults);
    const RenderedImage image = drawPicture("refused", kPicture);
    EXPECT_EQ(image.pixelAt({15, 10}), (RenderedImage::RGBA{255, 0, 0, 255}));
  }
  EXPECT_EQ(faults.calls(FileCall::writeAside), 2u);  // the size and the pixels
  EXPECT_TRUE(cacheFiles().empty());
  drawPicture("stored", kPicture);
  EXPECT_EQ(cacheFiles().size(), 1u);
}

TEST(RasterFileCacheFunctionsTest, SvgSizesReadBackAndDamagedRecordsAreIgnored) {
  ScopedTemporaryDirectory dir("svg-size-test");
  EXPECT_EQ(svgSizeCacheName(kPicture), svgSizeCacheName(kPicture));
  EXPECT_NE(svgSizeCacheName(kPicture), svgSizeCacheName(kOtherPicture));
  const fs::path file = dir.path() / "sizes" / svgSizeCacheName(kPicture);
  EXPECT_EQ(loadSvgSize(file), std::nullopt);
  storeSvgSize(file, {15, 10.5});
  EXPECT_EQ(loadSvgSize(file), (Size{15, 10.5}));

  const std::string stored = platform::testing::fileBytes(file);
  ASSERT_EQ(stored.size(), 32u);
  std::string badMagic = stored, badVersion = stored, negative = stored, otherWidth = stored;
  badMagic[3] = 'X';
  putWord(badVersion, 4, 99);
  const double minus = -1, twenty = 20;
  std::memcpy(negative.data() + 16, &minus, sizeof minus);
  // In a size record the checksum sits at offset 8, not 16 as in a picture file. It is renewed
  // here so that only the check for a positive size can refuse the -1.
  putWord(negative, 8, static_cast<std::uint32_t>(libdeflate_crc32(0, negative.data() + 16, 16)));
  // A plausible size that is not the one stored: the checksum tells.
  std::memcpy(otherWidth.data() + 16, &twenty, sizeof twenty);
  for (const std::string& bytes : {stored.substr(0, 31), stored + "x", badMagic, badVersion,
                                   negative, otherWidth, std::string()}) {
    SCOPED_TRACE(bytes.size());
    writeBytes(file, bytes);
    EXPECT_EQ(loadSvgSize(file), std::nullopt);
  }
}

// A named pipe under a cache name is not a cache file: reading never waits on it.
TEST(RasterFileCacheFunctionsTest, NamedPipesReadAsAbsent) {
  ScopedTemporaryDirectory dir("cache-pipe-test");
  const fs::path sizeFile = dir.path() / svgSizeCacheName(kPicture);
  const fs::path rasterFile = dir.path() / rasterCacheName(kPicture, {15, 10}, kWidth, kHeight);
  // Opening a pipe for reading normally blocks until somebody opens it for writing. No one does
  // here, so a load that waited would hang the test rather than fail it.
  ASSERT_EQ(::mkfifo(sizeFile.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(rasterFile.c_str(), 0600), 0);
  EXPECT_EQ(loadSvgSize(sizeFile), std::nullopt);
  EXPECT_EQ(loadRaster(rasterFile, kWidth, kHeight), nullptr);
}

TEST(RasterFileCacheFunctionsTest, SelfContainedPictures) {
  // The strings use the raw delimiter svg because some contain a closing parenthesis followed by a
  // quote, as after url(#g), which would end a plain raw string. The last case is refused for its
  // element though its href points inside the document.
  const struct {
    const char* svg;
    bool selfContained;
  } cases[] = {
      {R"svg(<use href="#disc"/>)svg", true},
      {R"svg(<use xlink:href = '#disc'/>)svg", true},
      {R"svg(<image href="data:image/png;base64,iVBORw0KGgo="/>)svg", true},
      {R"svg(<rect fill="url(#g)" filter="url( '#blur' )"/>)svg", true},
      {R"svg(<use href="other.svg#disc"/>)svg", false},
      {R"svg(<image xlink:href="/etc/photo.png"/>)svg", false},
      {R"svg(<rect fill="url(pattern.svg#p)"/>)svg", false},
      {R"svg(<style>@import "theme.css";</style>)svg", false},
      {R"svg(<xi:include href="#part"/>)svg", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSelfContainedSVG(c.svg), c.selfContained) << c.svg;
}

TEST(RasterFileCacheFunctionsTest, NamesFollowContentAndSize) {
  const Size intrinsic{15, 10};
  const std::string name = rasterCacheName(kPicture, intrinsic, 30, 20);
  EXPECT_EQ(name, rasterCacheName(kPicture, intrinsic, 30, 20));
  EXPECT_NE(name, rasterCacheName(kOtherPicture, intrinsic, 30, 20));
  EXPECT_NE(name, rasterCacheName(kPicture, intrinsic, 30, 21));
  // The pixel size is the same here, but a picture of another intrinsic height is scaled
  // differently to fill it, so it must not share a name.
  EXPECT_NE(name, rasterCacheName(kPicture, {15, 11}, 30, 20));
}

// Writers and readers of one file at once: a reader finds nothing or the whole picture.
TEST(RasterFileCacheFunctionsTest, ConcurrentWritersLeaveWholeFiles) {
  ScopedTemporaryDirectory dir("raster-cache");
  ASSERT_TRUE(dir.ok());
  const fs::path file = dir.path() / "picture";
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 48);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, 0.2, 0.4, 0.8, 0.5);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const std::string expected(reinterpret_cast<const char*>(cairo_image_surface_get_data(surface)),
                             64 * 48 * 4);
  std::atomic<int> wrong = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i) storeRaster(file, surface);
    });
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        // Null is accepted: a reader may come before the first rename. What counts as wrong is a
        // picture that was read but differs.
        if (cairo_surface_t* read = loadRaster(file, 64, 48)) {
          const std::string got(reinterpret_cast<const char*>(cairo_image_surface_get_data(read)),
                                expected.size());
          if (got != expected) ++wrong;
          cairo_surface_destroy(read);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  cairo_surface_t* last = loadRaster(file, 64, 48);
  ASSERT_NE(last, nullptr);
  cairo_surface_destroy(last);
  cairo_surface_destroy(surface);
  // Nothing written aside is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

TEST(RasterFileCacheFunctionsTest, PruningDropsTheOldestPicturesAndStaleLeftovers) {
  ScopedTemporaryDirectory dir("raster-cache");
  ASSERT_TRUE(dir.ok());
  const auto now = fs::file_time_type::clock::now();
  // Four pictures of 100 bytes written a minute apart, oldest first, and two files being written.
  const std::vector<std::string> names = {"a", "b", "c", "d"};
  for (size_t i = 0; i < names.size(); ++i) {
    writeBytes(dir.path() / names[i], std::string(100, 'x'));
    // Ages run from 10 minutes for a to 7 for d. They are set by hand since files written this
    // fast could share a time, and pruning goes by write time.
    fs::last_write_time(dir.path() / names[i], now - std::chrono::minutes(10 - i));
  }
  writeBytes(dir.path() / ".left.XXXXXX", "x");
  fs::last_write_time(dir.path() / ".left.XXXXXX", now - std::chrono::hours(2));
  writeBytes(dir.path() / ".busy.XXXXXX", "x");
  auto present = [&] {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  };

  // The four pictures make exactly 400 bytes and none may go, so a budget that is just met is not
  // passed and the byte in .busy.XXXXXX does not count.
  pruneRasters(dir.path(), 400);  // within the budget: only the stale leftover goes
  EXPECT_EQ(present(), (std::vector<std::string>{".busy.XXXXXX", "a", "b", "c", "d"}));
  // 400 bytes exceed 350. Dropping a leaves 300, still above 261; dropping b leaves 200, so c and
  // d stay.
  pruneRasters(dir.path(), 350);  // over it: down to three quarters (261 bytes), oldest first
  EXPECT_EQ(present(), (std::vector<std::string>{".busy.XXXXXX", "c", "d"}));
}

}  // namespace
}  // namespace platform::ui
