#pragma once
// A service of the program that lives in a library of its own (the drawing stack, the network):
// one table of functions, reached through one entry point (ui::drawing(), network()). Each program
// says once how it gets the table: the library linked in, or the module beside the binary loaded
// on first use (LoadableModule.h). The choice is made by what the program links: the linked
// library's or the loader's provider, each of which calls provide() while the program starts
// (before main); a program that links neither, or both, gets the reason at the first use.
//
//   Service<DrawingFunctions>& drawingService();          // the one instance, in the interface
//   const bool provided = drawingService().provide(&linkedDrawing);     // in a provider
//   Expected<const DrawingFunctions*> table = drawingService().table();

#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Expected.h"

namespace platform {

template <typename Table>
class Service {
 public:
  // Gives the table, or why it cannot be had; called once, at the first use of the table.
  using Start = Expected<const Table*> (*)();

  // `what` names the service in errors ("drawing").
  explicit Service(std::string what) : what_(std::move(what)) {}
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Chooses how the table is had; true, so that a provider can keep the call in a constant.
  // Providing the same start again changes nothing; a second, different start makes the
  // service fail: the program links two ways to one service.
  bool provide(Start start) {
    std::lock_guard lock(mutex_);
    if (start_ != nullptr && start_ != start) conflict_ = true;
    start_ = start;
    return true;
  }

  // The table, started at the first call; the same answer at every call after it. Safe from any
  // thread.
  Expected<const Table*> table() {
    std::lock_guard lock(mutex_);
    if (!result_) {
      if (conflict_)
        result_ = Error{"the program provides " + what_ + " in two ways"};
      else if (start_ == nullptr)
        result_ = Error{"the program provides no " + what_};
      else
        result_ = start_();
    }
    return *result_;
  }

 private:
  std::string what_;
  std::mutex mutex_;
  Start start_ = nullptr;
  bool conflict_ = false;
  std::optional<Expected<const Table*>> result_;
};

}  // namespace platform
