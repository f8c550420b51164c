#pragma once
// Where the programs keep what they can always make again (drawn pictures, font lists, the demo
// sky): deleting it at any time is safe, and a damaged file there is made again, never trusted.

#include <filesystem>
#include <string_view>

namespace platform {

// $XDG_CACHE_HOME/nivora/<name>, else $HOME/.cache/nivora/<name>; empty when neither variable is
// set. Not created here. Safe from any thread while nobody changes the environment.
std::filesystem::path cacheDirectory(std::string_view name);

}  // namespace platform
