#include "platform/uikit/LayoutLog.h"

#include <utility>

#include "platform/uikit/UIView.h"
#include "platform/uikit/internal/LayoutEngine.h"

namespace platform {

using uikit_internal::LayoutEngine;

void setLayoutLogSink(std::function<void(const std::string&)> sink) {
  LayoutEngine::main().setLogSink(std::move(sink));
}

std::vector<std::string> takeLayoutConflicts() { return LayoutEngine::main().takeConflicts(); }

bool lastLayoutSettled() { return LayoutEngine::main().lastLayoutSettled(); }

const std::string& lastLayoutOverflow() { return LayoutEngine::main().lastLayoutOverflow(); }

LayoutVisits layoutVisits() { return LayoutEngine::main().visits(); }

std::vector<std::string> ambiguousFrameParts(UIView& view) {
  view.layoutIfNeeded();
  return LayoutEngine::main().ambiguousParts(view);
}

AmbiguityReport findAmbiguousViews(const std::vector<UIView*>& views) {
  for (UIView* view : views) view->layoutIfNeeded();
  return LayoutEngine::main().ambiguousViews(views);
}

}  // namespace platform
