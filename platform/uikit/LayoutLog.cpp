#include "platform/uikit/LayoutLog.h"

#include <utility>

#include "platform/uikit/internal/LayoutEngine.h"

namespace platform {

using uikit_internal::LayoutEngine;

void setLayoutLogSink(std::function<void(const std::string&)> sink) {
  LayoutEngine::main().setLogSink(std::move(sink));
}

std::vector<std::string> takeLayoutConflicts() { return LayoutEngine::main().takeConflicts(); }

bool lastLayoutSettled() { return LayoutEngine::main().lastLayoutSettled(); }

const std::string& lastLayoutOverflow() { return LayoutEngine::main().lastLayoutOverflow(); }

}  // namespace platform
