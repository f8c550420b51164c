#include "NivoraWidgetExtension/Affirmations/AffirmationImageCache.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

#include "NivoraWidgetExtension/SharedStore.h"
#include "platform/defaults/AppGroupContainer.h"
#include "platform/foundation/AsideFile.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DeviceCatalogue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URL.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/Network.h"
#include "platform/ui/Drawing.h"

namespace nivora {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDirectoryName = "WidgetAffirmationImages";

std::string throttleKey(const std::string& key) {
  return std::string(SharedStoreKey::affirmationImageFetchAttemptPrefix) + key;
}

bool isWebScheme(std::string scheme) {
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https";
}

// Whether something is at `path` (a link counts, wherever it points).
bool taken(const fs::path& path) {
  return platform::currentFileSystem().status(path, platform::FollowLinks::no).has_value();
}

// The most pixels the picture ever covers: it fills the medium widget, at most 3 pixels a point on
// the largest phone. Decoded no larger, a large download costs no more memory than a small one.
platform::ui::PixelSize largestDrawnSize() {
  double width = 0, height = 0;
  for (const platform::DeviceProfile& device : platform::deviceCatalogue()) {
    if (device.widgets) {
      width = std::max(width, device.widgets->medium.width);
      height = std::max(height, device.widgets->medium.height);
    }
  }
  constexpr double kLargestScale = 3;
  return {static_cast<int>(std::ceil(width * kLargestScale)),
          static_cast<int>(std::ceil(height * kLargestScale))};
}

AffirmationImage decodeFile(const fs::path& file, bool* readable) {
  // A download is never larger; a larger file is read no further, but is there all the same.
  const platform::Expected<std::string> bytes =
      platform::currentFileSystem().readFile(file, platform::kDefaultMaxBodyBytes);
  *readable = bytes || bytes.error() == platform::largerThan(platform::kDefaultMaxBodyBytes);
  if (!bytes) return nullptr;
  // Without the picture decoders (a broken install) the picture is as good as undecodable.
  const auto drawing = platform::ui::drawing();
  if (!drawing) return nullptr;
  auto image = (*drawing)->decodeImage(
      {reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, 1, largestDrawnSize());
  return image ? *image : nullptr;
}

}  // namespace

std::optional<std::string> affirmationImageKey(std::string_view urlText) {
  if (urlText.empty()) return std::nullopt;
  platform::Expected<std::string> digest = platform::sha256Hex(urlText);
  if (!digest) return std::nullopt;
  return std::move(*digest);
}

std::optional<fs::path> affirmationImagesDirectory() {
  platform::Expected<fs::path> container = platform::containerURL(WidgetAppGroup());
  if (!container) return std::nullopt;
  return *container / kDirectoryName;
}

std::optional<fs::path> affirmationImageFileURL(std::string_view urlText) {
  std::optional<std::string> key = affirmationImageKey(urlText);
  if (!key) return std::nullopt;
  std::optional<fs::path> directory = affirmationImagesDirectory();
  if (!directory) return std::nullopt;
  return *directory / *key;
}

platform::Status ensureAffirmationImagesDirectory() {
  std::optional<fs::path> directory = affirmationImagesDirectory();
  if (!directory) return platform::Error{"no app group container"};
  if (taken(*directory)) return {};
  const platform::Status made = platform::currentFileSystem().createDirectories(*directory);
  if (!made) return platform::Error{"cannot create " + directory->string() + ": " + made.error()};
  return {};
}

bool canAttemptImageFetch(std::string_view urlText) {
  std::optional<std::string> key = affirmationImageKey(urlText);
  if (!key) return false;
  std::unique_ptr<platform::UserDefaults> store = SharedStore();
  if (!store) return true;
  std::optional<platform::Date> last = store->date(throttleKey(*key));
  if (!last) return true;
  return platform::Device::now().secondsSince(*last) > kAffirmationImageRetrySeconds;
}

void markImageFetchAttempt(std::string_view urlText) {
  std::optional<std::string> key = affirmationImageKey(urlText);
  if (!key) return;
  std::unique_ptr<platform::UserDefaults> store = SharedStore();
  if (!store) return;
  (void)store->set(throttleKey(*key), platform::Device::now());  // best effort, like the read
}

AffirmationImageDownloadResult downloadAffirmationImage(platform::HTTPClient& client,
                                                        std::string_view urlText) {
  using Result = AffirmationImageDownloadResult;
  std::optional<fs::path> file = affirmationImageFileURL(urlText);
  if (!file) return Result::failed;
  if (taken(*file)) return Result::alreadyCached;

  // The address comes from stored data: fetch nothing but the web.
  std::optional<platform::URL> url = platform::URL::parse(urlText);
  if (!url || !isWebScheme(url->scheme())) return Result::failed;

  platform::HTTPRequest request(*url);
  request.timeoutSeconds = kAffirmationImageTimeoutSeconds;
  platform::Expected<platform::HTTPResponse> response = client.send(request);
  if (!response) return Result::failed;
  if (response->statusCode < 200 || response->statusCode > 299) return Result::failed;
  if (response->body.empty()) return Result::failed;

  if (!ensureAffirmationImagesDirectory().ok()) return Result::failed;
  return platform::writeFileAtomically(*file, response->body).ok() ? Result::downloaded
                                                                   : Result::failed;
}

AffirmationImage loadAffirmationImage(platform::HTTPClient& client, std::string_view urlText) {
  std::optional<fs::path> file = affirmationImageFileURL(urlText);
  bool readable = false;
  if (file) {
    AffirmationImage image = decodeFile(*file, &readable);
    if (readable) return image;
  }
  if (!canAttemptImageFetch(urlText)) return nullptr;
  markImageFetchAttempt(urlText);
  if (downloadAffirmationImage(client, urlText) == AffirmationImageDownloadResult::failed) {
    return nullptr;
  }
  if (!file) return nullptr;
  return decodeFile(*file, &readable);
}

}  // namespace nivora
