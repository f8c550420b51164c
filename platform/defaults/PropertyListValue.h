#pragma once
// A property-list value as a key-value suite stores it: a data blob, a string, a signed 64-bit
// integer, a double, a bool or a date. A plain value type; safe to share read-only across threads.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/Date.h"

namespace platform {

using Data = std::vector<uint8_t>;

struct PropertyListValue {
  using Storage = std::variant<Data, std::string, int64_t, double, bool, Date>;

  // One constructor per kind, so that a text literal never turns into a bool and a plain int
  // literal is an integer.
  PropertyListValue(Data data) : value(std::move(data)) {}                // NOLINT
  PropertyListValue(std::string text) : value(std::move(text)) {}         // NOLINT
  PropertyListValue(std::string_view text) : value(std::string(text)) {}  // NOLINT
  PropertyListValue(const char* text) : value(std::string(text)) {}       // NOLINT
  PropertyListValue(int64_t integer) : value(integer) {}                  // NOLINT
  PropertyListValue(int integer) : value(int64_t{integer}) {}             // NOLINT
  PropertyListValue(double number) : value(number) {}                     // NOLINT
  PropertyListValue(bool flag) : value(flag) {}                           // NOLINT
  PropertyListValue(Date date) : value(date) {}                           // NOLINT

  // "data", "string", "integer", "double", "bool" or "date": the kind's name as stored and printed.
  const char* type() const;

  // The value when it is of kind T, else nullptr.
  template <typename T>
  const T* get() const {
    return std::get_if<T>(&value);
  }

  bool operator==(const PropertyListValue&) const = default;

  Storage value;
};

}  // namespace platform
