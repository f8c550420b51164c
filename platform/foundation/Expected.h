#pragma once
// A value or the reason there is none: the one result shape of the platform's calls that can
// fail. Both are [[nodiscard]], so a failure cannot be dropped by accident; a caller that follows
// a fallback simply tests it, and one that means to ignore it says so with (void).

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace platform {

// Where a failure arose, for the few callers that treat one kind differently (a download that
// failed on the disk is not the network's fault). Most failures are `general`.
enum class ErrorDomain { general, file };

struct Error {
  std::string message;  // the reason, one line
  ErrorDomain domain = ErrorDomain::general;
};

template <typename T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : state_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Expected(Error error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  // Precondition for the accessors: ok() (resp. !ok()).
  T& value() & { return std::get<T>(state_); }
  const T& value() const& { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const std::string& error() const { return failure().message; }
  const Error& failure() const { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

// Success or the reason of a failure, for operations with no value.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : failure_(std::move(error)) {}  // NOLINT(google-explicit-constructor)
  static Status success() { return {}; }
  bool ok() const { return !failure_; }
  explicit operator bool() const { return ok(); }
  // The reason; empty on success.
  const std::string& error() const { return failure().message; }
  const Error& failure() const {
    static const Error none;
    return failure_ ? *failure_ : none;
  }

 private:
  std::optional<Error> failure_;
};

}  // namespace platform
