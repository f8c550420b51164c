#pragma once
// A locale identifier ("en_GB", "fr-CA", "zh-Hans") as the platform keeps it: any text is
// accepted and kept unchanged; services that need locale data fall back to the root locale for an
// identifier they do not know. Immutable; safe from any thread.

#include <optional>
#include <string>

namespace platform {

class Locale {
 public:
  explicit Locale(std::string identifier) : identifier_(std::move(identifier)) {}

  // The device's locale (Device::localeIdentifier()).
  static Locale current();

  const std::string& identifier() const { return identifier_; }

  // The language code of the identifier in lower case: "en_GB" and "en-EN" give "en", "zh-Hans"
  // gives "zh", "en_US_POSIX" gives "en". None when the identifier names no language: "", "_US",
  // "und", "root", or a first part that is not 2 to 8 ASCII letters.
  std::optional<std::string> languageCode() const;

  bool operator==(const Locale& other) const = default;

 private:
  std::string identifier_;
};

}  // namespace platform
