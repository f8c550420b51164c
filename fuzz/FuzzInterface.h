#pragma once
// The checks shared by the targets that load an interface file, as every host that shows a screen
// loads one. For any text:
// - loading never crashes and a failure is one line that names something (never empty);
// - a file that loads lays out to finite frames, and laying it out twice gives the same frames
//   (the engine's answer does not depend on what ran before), unless the engine reported that the
//   layout did not settle (frames feeding back into the safe areas or text heights that place
//   them, or layoutSubviews moving its views on every pass);
// - asking which views the constraints leave free changes no frame, and names only views of the
//   file.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/uikit/InterfaceFile.h"
#include "platform/uikit/LayoutLog.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRendering.h"

namespace nivora::fuzz {

inline void checkInterface(std::string_view text) {
  static const bool quiet = [] {
    platform::setLayoutLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  auto window = platform::UIView::make<platform::UIWindow>();
  auto loaded = platform::loadInterface(text, window->bounds());
  if (!loaded) {
    FUZZ_CHECK(!loaded.error().empty(), "a failure says why");
    FUZZ_CHECK(loaded.error().find('\n') == std::string::npos, "one line: " + loaded.error());
    return;
  }
  window->addSubview(loaded->root);
  const std::string first = platform::dumpFrames(*window);
  const bool settled = platform::lastLayoutSettled();
  for (const auto& [id, view] : loaded->views) {
    const platform::CGRect r = view->convertTo(view->bounds(), nullptr);
    FUZZ_CHECK(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
                   std::isfinite(r.height),
               "finite frame for " + id);
  }
  window->setNeedsLayout();
  const std::string second = platform::dumpFrames(*window);
  if (settled) FUZZ_CHECK(second == first, "a second layout changes nothing");
  std::vector<platform::UIView*> views;
  for (const auto& [id, view] : loaded->views) views.push_back(view.get());
  const platform::AmbiguityReport report = platform::findAmbiguousViews(views);
  for (const auto& found : report.views) {
    FUZZ_CHECK(
        std::find(views.begin(), views.end(), found.view) != views.end() && !found.free.empty(),
        "an ambiguous view of the file, with what is free");
  }
  window->setNeedsLayout();
  if (settled) FUZZ_CHECK(platform::dumpFrames(*window) == second, "asking moves nothing");
  platform::takeLayoutConflicts();
}

}  // namespace nivora::fuzz
