#pragma once
// The affirmation pictures' file cache in the app group's shared container, and the throttle
// that lets a missing picture be fetched at most once every six hours.
//
// A picture is named by the SHA-256 of its URL text exactly as stored. Its file
// "WidgetAffirmationImages/<key>" holds the bytes as the server sent them; once readable it is
// never fetched again, whether or not it decodes. The instant of the latest fetch attempt is kept
// in the shared store under "affirmationImageFetchAttempt_<key>", marked before the download, so
// failed attempts count too. Nothing here deletes files or keys. Files are reached through the
// current file system (platform/foundation/FileSystem.h).
//
// Thread-safety: no state in the process; the file and store operations are safe from any
// thread and any process. Two concurrent downloads of one picture both write a complete file
// (written aside, then renamed into place) and the last one wins.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "NivoraWidgetExtension/Affirmations/AffirmationWidgetViewModel.h"
#include "platform/foundation/Expected.h"
#include "platform/net/HTTPClient.h"

namespace nivora {

enum class AffirmationImageDownloadResult { alreadyCached, downloaded, failed };

// The time-out of a picture download, from connecting to the last byte.
inline constexpr double kAffirmationImageTimeoutSeconds = 15;
// The least time between two fetch attempts of one picture.
inline constexpr double kAffirmationImageRetrySeconds = 21600;

// 64 lower-case hexadecimal digits; none for the empty text, and when the network stack, which
// makes the digest, cannot be had (makeAffirmationsTimeline() fails first).
std::optional<std::string> affirmationImageKey(std::string_view urlText);

// "WidgetAffirmationImages" in the app group's container; none without a container.
std::optional<std::filesystem::path> affirmationImagesDirectory();
// The cache file of the picture; none without a directory or a key.
std::optional<std::filesystem::path> affirmationImageFileURL(std::string_view urlText);
// Creates the cache directory (and its parents) when nothing is at its path.
platform::Status ensureAffirmationImagesDirectory();

// False for the empty text, and within six hours (inclusive) of the latest attempt; true when the
// store cannot be opened or holds no date for the picture.
bool canAttemptImageFetch(std::string_view urlText);
// Stores the current instant as the picture's latest attempt (nothing without a key or store).
void markImageFetchAttempt(std::string_view urlText);

// Fetches the picture through `client` into its cache file unless something is already at that
// path. Only http and https URLs are fetched; any other text fails. Blocks for up to the time-out.
AffirmationImageDownloadResult downloadAffirmationImage(platform::HTTPClient& client,
                                                        std::string_view urlText);

// The picture of the URL text: from its cache file when readable, else downloaded when the
// throttle allows. Null when there is none to be had. Blocks while a download is in flight.
AffirmationImage loadAffirmationImage(platform::HTTPClient& client, std::string_view urlText);

}  // namespace nivora
