#pragma once
// Libraries a program loads when it first needs them. A program that draws or goes on the network
// only for some requests keeps those stacks in modules (shared objects) beside its own binary, so
// the requests that need neither never load them.
//
// A module is found by name only, as lib<name>.so in the folder of the running binary: nothing
// from outside the program chooses what is loaded. Modules are loaded once per process with every
// symbol resolved at load time, and never unloaded. A module calls nothing of the program by name
// (it is linked with every symbol defined): it has one C entry, kModuleStart, which takes the
// table of the program's services it uses and gives the table of its own functions.
//
//   auto functions = startModule("nivora_drawing", &host);
//   if (!functions) ...functions.error()...

#include <string_view>

#include "platform/foundation/Expected.h"

namespace platform {

// The entry every module defines, as
//   extern "C" [[gnu::visibility("default")]] const void* nivora_module_start(const void* host);
// `host` points at the services table the module's interface names; it outlives the process's
// use of the module. The result points at the module's own table, valid for the process's life.
inline constexpr char kModuleStart[] = "nivora_module_start";
using ModuleStart = const void* (*)(const void* host);

// Loads module `name` on first use and starts it with `host` (at every call: a module's start
// gives the same table each time); the reason when the module is missing, cannot be loaded or
// has no entry. Safe from any thread.
Expected<const void*> startModule(std::string_view name, const void* host);

}  // namespace platform
