#pragma once
// JSON helpers for the fuzz targets that decode records.

#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Json.h"

namespace nivora::fuzz {

// The value as text; a value a decoder produced must always be writable.
inline std::string writtenJson(const platform::json::Json& value) {
  try {
    return value.dump();
  } catch (const platform::json::Json::exception& e) {
    FUZZ_CHECK(false, std::string("a decoded value cannot be written: ") + e.what());
  }
  return {};
}

}  // namespace nivora::fuzz
