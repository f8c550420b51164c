#pragma once
// Libraries a program loads when it first needs them. A program that draws or goes on the network
// only for some requests keeps those stacks in modules (shared objects) beside its own binary, so
// the requests that need neither never load them.
//
// A module is found by name only, as lib<name>.so in the folder of the running binary: nothing
// from outside the program chooses what is loaded. Modules are loaded once per process with every
// symbol resolved at load time, and never unloaded.
//
//   auto entry = moduleEntry("nivora_drawing", "nivora_drawing_functions");
//   if (!entry) ...entry.error()...

#include <string_view>

#include "platform/foundation/Expected.h"

namespace platform {

// The address of the C symbol `entry` of module `name`, loading the module on first use; the
// reason when the module is missing, cannot be loaded or lacks the symbol. Safe from any thread.
Expected<void*> moduleEntry(std::string_view name, const char* entry);

}  // namespace platform
