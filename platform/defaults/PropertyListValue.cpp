#include "platform/defaults/PropertyListValue.h"

#include <iterator>

namespace platform {

const char* PropertyListValue::type() const {
  // Index order of Storage.
  static constexpr const char* kNames[] = {"data", "string", "integer", "double", "bool", "date"};
  static_assert(std::size(kNames) == std::variant_size_v<Storage>);
  return kNames[value.index()];
}

}  // namespace platform
