#pragma once
// An app group's shared file container: the folder <appGroupsRoot()>/<identifier>/ that the
// programs of the group share. The group's key-value suite lives inside it, its shared files
// beside that. Thread-safety: stateless; safe from any thread and any process.

#include <filesystem>
#include <string_view>

#include "platform/foundation/Expected.h"

namespace platform {

// Success when `identifier` can name a folder of its own under the root: not empty, at most 255
// bytes, valid UTF-8, not "." or "..", and without '/', '\\', NUL or other control characters.
// Otherwise an error "cannot be opened: ..." saying why, so that no identifier can reach outside
// the root.
Status checkAppGroupIdentifier(std::string_view identifier);

// The container of the app group, created (with its parents) when missing. Fails, creating
// nothing, for an unsafe identifier ("cannot be opened: ..."); fails with "cannot be created: ..."
// when the folder cannot be made or the path is taken by something that is not a folder.
Expected<std::filesystem::path> containerURL(std::string_view appGroupIdentifier);
// The same under an explicit root instead of appGroupsRoot().
Expected<std::filesystem::path> containerURL(const std::filesystem::path& root,
                                             std::string_view appGroupIdentifier);

}  // namespace platform
