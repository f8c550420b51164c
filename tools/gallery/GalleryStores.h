#pragma once
// What the gallery draws from: a copy of the stores for each language (the saved language set in
// it, nothing of the user's store altered), the pictures it serves to the programs, and digests of
// everything that decides a picture.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Expected.h"

namespace nivora::tools {

// Copies the widget and push app groups and the widget extension's standard store from under
// `source` to under `destination`, with the saved language set to `languageCode` in all three
// (and the widgets' downloaded pictures), and gives a digest of what the copy holds, with
// `picturesBase` (the gallery's own picture server, whose port changes) left out. The source is
// only read; suites it does not have are left out.
platform::Expected<std::string> copyStoresForLanguage(const std::filesystem::path& source,
                                                      const std::filesystem::path& destination,
                                                      const std::string& languageCode,
                                                      const std::string& picturesBase);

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
