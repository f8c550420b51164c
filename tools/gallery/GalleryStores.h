#pragma once
// What the gallery draws from: a copy of the stores for each language (the saved language set in
// it, nothing of the user's store altered), the pictures it serves to the programs, and digests of
// everything that decides a picture.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/Expected.h"

namespace nivora::tools {

// The values a copy of the stores holds, each by "<suite>/<key>" with the digest of its type and
// content, so that a job can be keyed on just the values its programs read. The widgets' picture
// cache counts as "<widgets suite>/WidgetAffirmationImages/<file>".
using StoreDigests = std::map<std::string, std::string>;

// The suites a copy holds, by the names StoreDigests gives them.
std::string widgetSuiteName();    // the widget app group ("group.nivora.widgets")
std::string pushSuiteName();      // the notification app group ("group.nivora.push")
std::string standardSuiteName();  // the widget extension's own standard store

// Copies the widget and push app groups and the widget extension's standard store from under
// `source` to under `destination`, with the saved language set to `languageCode` in all three
// (and the widgets' downloaded pictures), and gives the digests of what the copy holds, the saved
// language and `picturesBase` (the gallery's own picture server, whose port changes) left out.
// The source is only read; suites it does not have are left out.
platform::Expected<StoreDigests> copyStoresForLanguage(const std::filesystem::path& source,
                                                       const std::filesystem::path& destination,
                                                       const std::string& languageCode,
                                                       const std::string& picturesBase);

// One digest of the values whose names match one of `patterns`: "<suite>/<key>", or a name
// ending in "*" for every key that begins with the rest ("<suite>/*": the whole suite). Names
// that match nothing count as absent, so a value that appears later changes the digest.
std::string digestOfReads(const StoreDigests& digests, const std::vector<std::string>& patterns);

// Digest of the host programs and modules in `binDir` and of its packaged resources.
platform::Expected<std::string> inputsDigest(const std::filesystem::path& binDir);

// The pictures the gallery serves to the programs (affirmation backgrounds, notification
// pictures), drawn from packaged assets: file names and PNG bytes.
struct ServedPicture {
  std::string name;  // "affirmation-03.png"
  std::string bytes;
};
platform::Expected<std::vector<ServedPicture>> drawServedPictures(
    const std::filesystem::path& scratch);

}  // namespace nivora::tools
