#pragma once
// Sets (or, with nullptr, clears) one environment variable for the life of the object and puts
// back what was there before. For tests and hosts that run one request at a time: the process
// environment is not thread-safe, so nothing may read it on another thread meanwhile.

#include <stdlib.h>

#include <optional>
#include <string>

namespace platform {

class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* old = getenv(name_.c_str())) previous_ = old;
    set(value);
  }
  ~ScopedEnvironment() { set(previous_ ? previous_->c_str() : nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  void set(const char* value) {
    if (value != nullptr) {
      setenv(name_.c_str(), value, 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace platform
