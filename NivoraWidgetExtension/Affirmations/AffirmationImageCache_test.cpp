#include "NivoraWidgetExtension/Affirmations/AffirmationImageCache.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include "NivoraWidgetExtension/TestStore.h"
#include "platform/defaults/AppGroupContainer.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FaultInjectionFileSystem.h"
#include "platform/net/testing/FaultyHTTPClient.h"
#include "platform/net/testing/LoopbackServer.h"
#include "platform/testing/TestSupport.h"
#include "platform/ui/Drawing.h"

namespace nivora {
namespace {

namespace fs = std::filesystem;
using platform::Date;
using platform::Device;
using Result = AffirmationImageDownloadResult;

using platform::testing::at;

// The real client: these tests fetch from a loopback server.
platform::HTTPClient& http() {
  static const std::shared_ptr<platform::HTTPClient> client =
      platform::HTTPClient::shared().value();
  return *client;
}

// The PNG bytes of a picture of one opaque colour (premultiplied ARGB).
std::string pngOf(uint32_t argb, int width = 3, int height = 2) {
  platform::ui::RenderedImage image;
  image.bitmap.width = width;
  image.bitmap.height = height;
  image.bitmap.pixels.assign(static_cast<size_t>(width) * height, argb);
  platform::ScopedTemporaryDirectory dir;
  const fs::path file = dir.path() / "p.png";
  EXPECT_TRUE((*platform::ui::drawing())->writePNG(image, file).ok());
  return platform::testing::fileBytes(file);
}

class AffirmationImageCacheTest : public testing::TestStore {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.ok()); }

  std::optional<Date> attemptMark(const std::string& url) {
    auto store = SharedStore();
    return store->date("affirmationImageFetchAttempt_" + *affirmationImageKey(url));
  }
  static fs::path fileOf(const std::string& url) { return *affirmationImageFileURL(url); }

  platform::testing::LoopbackServer server_;
  Device::Override device_{at("2024-05-08T12:00:00Z"), "UTC", "en_US"};
};

TEST_F(AffirmationImageCacheTest, KeyIsTheSha256OfTheTextAsStoredAndNamesFileAndMark) {
  EXPECT_EQ(affirmationImageKey(""), std::nullopt);
  EXPECT_EQ(affirmationImageFileURL(""), std::nullopt);
  EXPECT_FALSE(canAttemptImageFetch(""));
  EXPECT_EQ(affirmationImageKey("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string url = "https://x.test/a%20b.png";
  const fs::path container = *platform::containerURL(WidgetAppGroup());
  EXPECT_EQ(fileOf(url), container / "WidgetAffirmationImages" / *affirmationImageKey(url));
  // Letter case and percent-encoding make other pictures.
  for (const char* other : {"https://x.test/A%20b.png", "https://x.test/a%20B.png",
                            "https://x.test/a b.png", "HTTPS://x.test/a%20b.png"}) {
    SCOPED_TRACE(other);
    EXPECT_NE(affirmationImageKey(other), affirmationImageKey(url));
  }
  markImageFetchAttempt(url);
  EXPECT_EQ(attemptMark(url), Device::now());
}

TEST_F(AffirmationImageCacheTest, DownloadsOnceAndReadsTheFileAfterwards) {
  const std::string body = pngOf(0xFFFF0000);
  server_.serve("/red.png", 200, body, "image/png");
  const std::string url = server_.url("/red.png");
  AffirmationImage image = loadAffirmationImage(http(), url);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->pixels[0], 0xFFFF0000u);
  EXPECT_EQ(platform::testing::fileBytes(fileOf(url)), body);  // the bytes as sent
  EXPECT_EQ(attemptMark(url), Device::now());
  // Cached: no request again, even with the throttle long expired and the server failing.
  server_.serve("/red.png", 500, "");
  Device::Override later(at("2024-06-08T12:00:00Z"), "UTC", "en_US");
  ASSERT_NE(loadAffirmationImage(http(), url), nullptr);
  EXPECT_EQ(downloadAffirmationImage(http(), url), Result::alreadyCached);
  EXPECT_EQ(server_.requestCount("/red.png"), 1);
}

// The picture fills the medium widget, 364 x 170 points on the largest phone, at most 3 pixels a
// point: a larger download is decoded reduced to what still covers 1092 x 510 pixels.
TEST_F(AffirmationImageCacheTest, ALargePictureIsDecodedNoLargerThanTheWidgetDrawsIt) {
  server_.serve("/large.png", 200, pngOf(0xFF00FF00, 3000, 1500), "image/png");
  const AffirmationImage image = loadAffirmationImage(http(), server_.url("/large.png"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 1500);
  EXPECT_EQ(image->height, 750);
  EXPECT_EQ(image->pixels.size(), 1500u * 750u);
  EXPECT_EQ(image->pointSize().width, 3000);
  EXPECT_EQ(image->pixels[0], 0xFF00FF00u);
}

TEST_F(AffirmationImageCacheTest, AFailedFetchIsThrottledForExactlySixHours) {
  const struct {
    const char* what;
    int status;
    std::string body;
  } failures[] = {{"404", 404, "not here"}, {"500", 500, "oops"}, {"empty 200", 200, ""}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.what);
    const std::string path = std::string("/fail-") + std::to_string(f.status) + ".png";
    server_.serve(path, f.status, f.body);
    const std::string url = server_.url(path);
    EXPECT_EQ(loadAffirmationImage(http(), url), nullptr);
    EXPECT_FALSE(fs::exists(fileOf(url)));
    EXPECT_EQ(attemptMark(url), Device::now());
    EXPECT_EQ(server_.requestCount(path), 1);
    server_.serve(path, 200, pngOf(0xFF00FF00));
    {
      Device::Override exactly(Device::now().addingSeconds(21600), "UTC", "en_US");
      EXPECT_FALSE(canAttemptImageFetch(url));
      EXPECT_EQ(loadAffirmationImage(http(), url), nullptr);
      EXPECT_EQ(server_.requestCount(path), 1);
    }
    Device::Override after(Device::now().addingSeconds(21601), "UTC", "en_US");
    EXPECT_TRUE(canAttemptImageFetch(url));
    EXPECT_NE(loadAffirmationImage(http(), url), nullptr);
    EXPECT_EQ(server_.requestCount(path), 2);
  }
}

// Each way a transfer can break: no cache file, partial or whole, and the attempt counts.
TEST_F(AffirmationImageCacheTest, BrokenTransfersLeaveNoFileAndCountAsAnAttempt) {
  using platform::testing::HTTPFault;
  const std::string url = "https://pictures.example/today.png";
  const Date start = Device::now();
  int days = 0;
  for (const HTTPFault fault :
       {HTTPFault::connectionRefused, HTTPFault::resetMidBody, HTTPFault::serverError,
        HTTPFault::truncatedBody, HTTPFault::oversizedBody}) {
    SCOPED_TRACE(static_cast<int>(fault));
    // A day after the attempt before: the throttle lets this one through.
    Device::Override day(start.addingSeconds(86400.0 * ++days), "UTC", "en_US");
    platform::testing::FaultyHTTPClient client(fault, pngOf(0xFF00FF00));
    EXPECT_EQ(loadAffirmationImage(client, url), nullptr);
    EXPECT_EQ(client.requests().size(), 1u);
    EXPECT_FALSE(fs::exists(fileOf(url)));
    EXPECT_FALSE(fs::exists(fileOf(url).parent_path()) && !fs::is_empty(fileOf(url).parent_path()));
    EXPECT_EQ(attemptMark(url), Device::now());
  }
  Device::Override later(Device::now().addingSeconds(10 * 86400), "UTC", "en_US");
  platform::testing::FaultyHTTPClient client(HTTPFault::none, pngOf(0xFF00FF00));
  EXPECT_NE(loadAffirmationImage(client, url), nullptr);
  EXPECT_TRUE(fs::exists(fileOf(url)));
}

TEST_F(AffirmationImageCacheTest, ABodyThatIsNoPictureIsKeptAndNeverReplaced) {
  server_.serve("/page", 200, "<html>not a picture</html>", "text/html");
  const std::string url = server_.url("/page");
  EXPECT_EQ(loadAffirmationImage(http(), url), nullptr);
  EXPECT_EQ(platform::testing::fileBytes(fileOf(url)), "<html>not a picture</html>");
  server_.serve("/page", 200, pngOf(0xFF0000FF));
  Device::Override later(at("2024-05-09T12:00:00Z"), "UTC", "en_US");
  EXPECT_EQ(loadAffirmationImage(http(), url), nullptr);
  EXPECT_EQ(platform::testing::fileBytes(fileOf(url)), "<html>not a picture</html>");
  EXPECT_EQ(server_.requestCount("/page"), 1);
}

TEST_F(AffirmationImageCacheTest, OnlyWebAddressesAreFetchedAndOthersKeepTheirMark) {
  const fs::path secret = root_.path() / "secret.png";
  std::ofstream(secret, std::ios::binary) << pngOf(0xFFFFFFFF);
  for (const std::string& url :
       {"file://" + secret.string(), std::string("ftp://127.0.0.1/a.png"), std::string("not a url"),
        std::string("x.test/relative.png"), std::string("https://nowhere.invalid/a.png")}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(downloadAffirmationImage(http(), url), Result::failed);
    EXPECT_EQ(loadAffirmationImage(http(), url), nullptr);
    EXPECT_EQ(attemptMark(url), Device::now());
    EXPECT_FALSE(canAttemptImageFetch(url));
    EXPECT_FALSE(fs::exists(fileOf(url)));
  }
}

TEST_F(AffirmationImageCacheTest, TwoRacingDownloadsBothLeaveTheCompleteFile) {
  const std::string body = pngOf(0xFF123456) + std::string(256 * 1024, '\0');  // a large tail
  server_.stall("/race.png");
  const std::string url = server_.url("/race.png");
  Result results[2];
  std::thread first([&] { results[0] = downloadAffirmationImage(http(), url); });
  std::thread second([&] { results[1] = downloadAffirmationImage(http(), url); });
  ASSERT_TRUE(server_.waitForRequests("/race.png", 2));
  server_.serve("/race.png", 200, body, "image/png");
  first.join();
  second.join();
  for (Result r : results) EXPECT_EQ(r, Result::downloaded);
  EXPECT_EQ(platform::testing::fileBytes(fileOf(url)), body);
  // Nothing left aside.
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(fileOf(url).parent_path())) ++files;
  EXPECT_EQ(files, 1u);
  EXPECT_EQ(downloadAffirmationImage(http(), url), Result::alreadyCached);
}

// The files of the program on the disk, every write failing as on a full disk where chosen.
struct DiskFull {
  platform::FaultInjectionFileSystem faults{platform::realFileSystem()};
  platform::ScopedFileSystem scoped{faults};
};

// A cache file that cannot be written leaves nothing in the cache folder, neither part of the
// picture nor the file it was written aside into; the attempt counts, so the picture is fetched
// again only once six hours have passed, and then written whole.
TEST_F(AffirmationImageCacheTest, AFailedCacheWriteLeavesNothingAndIsRetriedAfterSixHours) {
  const std::string body = pngOf(0xFF336699) + std::string(2 << 20, '\0');
  const fs::path folder = *affirmationImagesDirectory();
  struct Case {
    const char* name;
    std::function<std::shared_ptr<void>()> fault;  // in force while the result lives
  } cases[] = {
      {"the disk is full",
       [&] {
         auto full = std::make_shared<DiskFull>();
         full->faults.fail(platform::FileCall::write, ENOSPC, folder);
         return full;
       }},
      {"the cache folder is a file",
       [&] {
         std::ofstream(folder) << "in the way";
         return std::shared_ptr<void>(nullptr, [&](void*) { fs::remove(folder); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = "/refused-" + std::to_string(&c - cases) + ".png";
    server_.serve(path, 200, body, "image/png");
    const std::string url = server_.url(path);
    {
      std::shared_ptr<void> fault = c.fault();
      EXPECT_EQ(loadAffirmationImage(http(), url), nullptr);
    }
    EXPECT_EQ(server_.requestCount(path), 1);
    EXPECT_FALSE(fs::exists(fileOf(url)));
    if (fs::is_directory(folder)) {
      EXPECT_TRUE(fs::is_empty(folder)) << "nothing was left aside";
    }
    EXPECT_EQ(attemptMark(url), Device::now());
    {
      Device::Override exactly(Device::now().addingSeconds(21600), "UTC", "en_US");
      EXPECT_EQ(loadAffirmationImage(http(), url), nullptr);
      EXPECT_EQ(server_.requestCount(path), 1);
    }
    Device::Override after(Device::now().addingSeconds(21601), "UTC", "en_US");
    EXPECT_NE(loadAffirmationImage(http(), url), nullptr);
    EXPECT_EQ(server_.requestCount(path), 2);
    EXPECT_EQ(platform::testing::fileBytes(fileOf(url)), body);
    fs::remove_all(folder);
  }
}

TEST_F(AffirmationImageCacheTest, APathTakenByADirectoryIsNeitherReadNorFetched) {
  server_.serve("/dir.png", 200, pngOf(0xFFFFFFFF));
  const std::string url = server_.url("/dir.png");
  fs::create_directories(fileOf(url));
  EXPECT_EQ(loadAffirmationImage(http(), url), nullptr);
  EXPECT_EQ(server_.requestCount("/dir.png"), 0);
  EXPECT_EQ(attemptMark(url), Device::now());  // the attempt counts
}

}  // namespace
}  // namespace nivora
