#pragma once
// Settings read from the process environment, and the root under which every app group keeps its
// container. Both are read anew at every call, so a command line or a test can set them first.
// Thread-safety: safe to call from any thread as long as nobody changes the environment meanwhile.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The value of `environmentVariable` when it is set and not empty, else `defaultValue`.
std::string setting(const char* environmentVariable, std::string_view defaultValue);

// The folder holding one container per app group: NIVORA_APP_GROUPS_DIR when set, else
// $XDG_DATA_HOME/nivora/app-groups (XDG_DATA_HOME only when absolute), else
// ~/.local/share/nivora/app-groups. Nothing is created here.
std::filesystem::path appGroupsRoot();

}  // namespace platform
