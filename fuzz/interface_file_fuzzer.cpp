// Interface files are written by hand and read by every host that loads a screen. Checks, for any
// bytes:
// - loading never crashes and a failure is one line that names something (never empty);
// - a file that loads lays out to finite frames, and laying it out twice gives the same frames
//   (the engine's answer does not depend on what ran before).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/uikit/InterfaceFile.h"
#include "platform/uikit/LayoutEngine.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRendering.h"

// Labels measure text: fontconfig keeps its patterns for the process, which is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    platform::LayoutEngine::main().setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto window = platform::UIView::make<platform::UIWindow>();
  auto loaded = platform::loadInterface(text, window->bounds());
  if (!loaded) {
    FUZZ_CHECK(!loaded.error().empty(), "a failure says why");
    FUZZ_CHECK(loaded.error().find('\n') == std::string::npos, "one line: " + loaded.error());
    return 0;
  }
  window->addSubview(loaded->root);
  const std::string first = platform::dumpFrames(*window);
  for (const auto& [id, view] : loaded->views) {
    const platform::CGRect r = view->convertTo(view->bounds(), nullptr);
    FUZZ_CHECK(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
                   std::isfinite(r.height),
               "finite frame for " + id);
  }
  window->setNeedsLayout();
  FUZZ_CHECK(platform::dumpFrames(*window) == first, "a second layout changes nothing");
  platform::LayoutEngine::main().takeConflicts();
  return 0;
}
