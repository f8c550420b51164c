#include "platform/defaults/AppGroupContainer.h"

#include <string>
#include <system_error>

#include "platform/defaults/Settings.h"
#include "platform/foundation/Utf8.h"

namespace platform {

Status checkAppGroupIdentifier(std::string_view identifier) {
  const auto refuse = [](const char* why) {
    return Status(Error{std::string("cannot be opened: ") + why});
  };
  if (identifier.empty()) return refuse("the identifier is empty");
  if (identifier.size() > 255) return refuse("the identifier is longer than 255 bytes");
  if (identifier == "." || identifier == "..") return refuse("the identifier is not a name");
  for (const char c : identifier) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\') return refuse("the identifier contains a path separator");
    if (byte < 0x20 || byte == 0x7f) return refuse("the identifier contains a control character");
  }
  // A folder name in no encoding could not be shown, typed or matched by the other programs.
  if (!isValidUtf8(identifier)) return refuse("the identifier is not valid UTF-8");
  return Status::success();
}

Expected<std::filesystem::path> containerURL(std::string_view appGroupIdentifier) {
  return containerURL(appGroupsRoot(), appGroupIdentifier);
}

Expected<std::filesystem::path> containerURL(const std::filesystem::path& root,
                                             std::string_view appGroupIdentifier) {
  if (Status safe = checkAppGroupIdentifier(appGroupIdentifier); !safe) {
    return Error{safe.error()};
  }
  std::filesystem::path folder = root / std::string(appGroupIdentifier);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error)) {
    return Error{"cannot be created: " + folder.string() + ": " +
                 (error ? error.message() : std::string("not a folder"))};
  }
  return folder;
}

}  // namespace platform
