#include "platform/defaults/Settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

std::filesystem::path homeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  // No HOME (a daemon, a scrubbed environment): ask the password database instead.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return found->pw_dir;
  }
  return ".";
}

}  // namespace

std::string setting(const char* environmentVariable, std::string_view defaultValue) {
  const char* value = std::getenv(environmentVariable);
  if (value == nullptr || *value == '\0') return std::string(defaultValue);
  return value;
}

std::filesystem::path appGroupsRoot() {
  if (const char* root = std::getenv("NIVORA_APP_GROUPS_DIR"); root != nullptr && *root != '\0') {
    return root;
  }
  // The XDG base-directory rules ignore a relative XDG_DATA_HOME.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
    return std::filesystem::path(data) / "nivora" / "app-groups";
  }
  return homeDirectory() / ".local" / "share" / "nivora" / "app-groups";
}

}  // namespace platform
