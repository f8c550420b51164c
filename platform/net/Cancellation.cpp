#include "platform/net/Cancellation.h"

namespace platform {
namespace {

thread_local std::optional<CancellationToken> threadToken;

}  // namespace

CancellationToken::CancellationToken() : cancelled_(std::make_shared<std::atomic<bool>>(false)) {}

void CancellationToken::cancel() const { cancelled_->store(true); }

std::optional<CancellationToken> CancellationToken::current() { return threadToken; }

CancellationScope::CancellationScope(CancellationToken token) : previous_(threadToken) {
  threadToken = std::move(token);
}

CancellationScope::~CancellationScope() { threadToken = std::move(previous_); }

}  // namespace platform
