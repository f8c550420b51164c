#pragma once
// A resource bundle: a folder of packaged resources. The main bundle is the folder of resources
// packaged with the programs; its language folders ("<name>.lproj") are bundles of their own,
// each holding string tables ("<table>.strings").
//
// Packaged resources do not change while a program runs: each folder is listed and each table
// file read and parsed once per process (a file that cannot be read is tried again). Safe from
// any thread. A missing or malformed table behaves as an empty one: the lookup rule below applies.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/StringsTable.h"
#include "platform/foundation/Expected.h"

namespace platform {

class Bundle {
 public:
  explicit Bundle(std::filesystem::path root) : root_(std::move(root)) {}

  // The packaged resources: $NIVORA_RESOURCES when set, else the "resources" folder beside the
  // running program.
  static std::filesystem::path resourcesDirectory();
  static Bundle main() { return Bundle(resourcesDirectory()); }

  const std::filesystem::path& path() const { return root_; }

  // The language folder "<name>.lproj" inside this bundle as a bundle of its own; none when it is
  // missing or the name is not a plain folder name (no separators, not "." or "..").
  std::optional<Bundle> localizationBundle(std::string_view name) const;

  // The names of the language folders of this bundle, sorted ("de", "en", "fr-CA", ...).
  std::vector<std::string> localizations() const;

  // The language folder that best serves a locale such as "fr_CA", "zh_TW" or "pt_BR": the exact
  // locale, then language with script or region (Chinese: "zh-Hant" for Taiwan, Hong Kong and
  // Macau or the Hant script, else "zh-Hans"), then the bare language, then any folder of that
  // language ("pt" → "pt-PT"), then "en", then the first folder. Empty when there is none.
  std::string preferredLocalization(std::string_view localeIdentifier) const;

  // The table as parsed, or why it cannot be read. A bundle with language folders reads the table
  // of the folder preferred for the device's locale; a language folder reads its own.
  Expected<StringsTable> stringTable(std::string_view table = "Localizable") const;

  // The platform's lookup rule: the table's text for the key; when the key is missing (or the
  // table cannot be read) the given value if it is not empty, else the key itself.
  std::string localizedString(std::string_view key, std::string_view value = "",
                              std::string_view table = "Localizable") const;

 private:
  std::filesystem::path tableFile(std::string_view table) const;

  std::filesystem::path root_;
};

}  // namespace platform
