#include "PushAugmenter/ImageAttachment.h"

#include <filesystem>
#include <string>

#include "platform/foundation/AsideFile.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/foundation/UUID.h"
#include "platform/net/HTTPClient.h"
#include "platform/notifications/StandardOutput.h"

namespace nivora::push {
namespace {

bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.size() <= 255 &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<platform::NotificationAttachment> fail(const std::string& reason) {
  platform::printLine("error " + reason);
  return std::nullopt;
}

// <temporary directory>/<fresh UUID>, created; none (logged) on failure.
std::optional<std::filesystem::path> makeAttachmentDirectory() {
  const std::filesystem::path directory =
      platform::temporaryDirectory() / platform::makeUUIDString();
  if (const platform::Status made = platform::currentFileSystem().createDirectories(directory);
      !made) {
    fail("cannot create the directory " + directory.string() + ": " + made.error());
    return std::nullopt;
  }
  return directory;
}

std::optional<platform::NotificationAttachment> attachmentOfFile(
    std::string_view identifier, const std::filesystem::path& file,
    const std::optional<platform::json::Json>& options) {
  const std::optional<platform::URL> url = platform::fileURL(file);
  if (!url) return fail("no file URL for " + file.string());
  platform::Expected<platform::NotificationAttachment> attachment =
      platform::NotificationAttachment::make(std::string(identifier), *url,
                                             options.value_or(platform::json::Json::object()));
  if (!attachment) return fail(attachment.error());
  return std::move(attachment).value();
}

}  // namespace

std::optional<platform::NotificationAttachment> makeAttachment(
    std::string_view identifier, const std::vector<uint8_t>& data,
    const std::optional<platform::json::Json>& options) {
  if (!isPlainFileName(identifier))
    return fail("the attachment identifier is not a plain file name");
  const std::optional<std::filesystem::path> directory = makeAttachmentDirectory();
  if (!directory) return std::nullopt;

  const std::filesystem::path file = *directory / std::string(identifier);
  if (const platform::Status written = platform::writeFileAtomically(file, data); !written)
    return fail("cannot write the file " + file.string() + ": " + written.error());
  return attachmentOfFile(identifier, file, options);
}

std::optional<platform::NotificationAttachment> downloadImageAttachment(
    platform::HTTPClient& client, const platform::URL& url) {
  const std::optional<std::filesystem::path> directory = makeAttachmentDirectory();
  if (!directory) return std::nullopt;
  const std::filesystem::path file = *directory / std::string(kImageAttachmentIdentifier);
  const platform::Status download = platform::downloadToFile(client, url, file);
  if (!download) {
    // The download left nothing inside, so only the empty directory goes.
    (void)platform::currentFileSystem().remove(*directory);
    if (download.failure().domain == platform::ErrorDomain::file) return fail(download.error());
    platform::printLine("Error downloading image: " + download.error());
    return std::nullopt;
  }
  return attachmentOfFile(kImageAttachmentIdentifier, file, std::nullopt);
}

}  // namespace nivora::push
