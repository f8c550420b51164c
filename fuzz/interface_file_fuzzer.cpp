// Interface files are written by hand and read by every host that loads a screen. Each input is a
// whole file. Checks: fuzz/FuzzInterface.h.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzInterface.h"

// Labels measure text: fontconfig keeps its patterns for the process, which is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nivora::fuzz::checkInterface(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
