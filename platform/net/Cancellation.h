#pragma once
// Cancellation of work in flight: whoever holds a token may cancel it, and the transfers that
// watch it give up soon after (within a fraction of a second) with the failure "cancelled".
// Copies of a token share one signal; cancelling is permanent. Safe from any thread.

#include <atomic>
#include <memory>
#include <optional>

namespace platform {

class CancellationToken {
 public:
  CancellationToken();

  void cancel() const;
  bool isCancelled() const { return cancelled_->load(); }

  // The token bound to the calling thread by its innermost CancellationScope, or none.
  static std::optional<CancellationToken> current();

 private:
  std::shared_ptr<std::atomic<bool>> cancelled_;
};

// Binds a token to the calling thread for the lifetime of the scope, so that blocking transfers
// started on that thread without a token of their own watch it. An extension host binds the
// request's time budget this way: when the budget runs out, the downloads of the request are
// abandoned. Scopes nest; create and destroy a scope on the same thread.
class CancellationScope {
 public:
  explicit CancellationScope(CancellationToken token);
  ~CancellationScope();
  CancellationScope(const CancellationScope&) = delete;
  CancellationScope& operator=(const CancellationScope&) = delete;

 private:
  std::optional<CancellationToken> previous_;
};

}  // namespace platform
