#pragma once
// The picture of a notification: downloaded into a file of its own in the process's temporary
// directory and wrapped as an attachment. Failures are logged to standard output, one line each,
// and give no attachment. Attachment directories are never removed once they hold a file.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/foundation/URL.h"
#include "platform/net/HTTPClient.h"
#include "platform/notifications/NotificationAttachment.h"

namespace nivora::push {

// The identifier, and file name, of every picture attached, whatever its format.
inline constexpr std::string_view kImageAttachmentIdentifier = "image.png";

// Writes `data` to <temporary directory>/<fresh UUID>/<identifier> and makes the attachment of
// that file with the options. On failure logs "error " and the reason, and gives none. An
// identifier that is not a plain file name (empty, ".", "..", or with "/" or NUL) is such a
// failure, so the file can never land outside its directory.
std::optional<platform::NotificationAttachment> makeAttachment(
    std::string_view identifier, const std::vector<uint8_t>& data,
    const std::optional<platform::json::Json>& options = std::nullopt);

// Downloads `url` through `client` on the calling thread (http and https only, at most the client's
// size cap, abandoned when the thread's cancellation fires) straight into <temporary
// directory>/<fresh UUID>/image.png, so the picture is never held in memory whole, and makes the
// attachment "image.png" of that file. A failed download logs "Error downloading image: " and the
// reason (a file that cannot be written: "error " and the reason) and leaves neither the file, a
// part of it, nor the directory behind.
std::optional<platform::NotificationAttachment> downloadImageAttachment(
    platform::HTTPClient& client, const platform::URL& url);

}  // namespace nivora::push
