#pragma once
// JSON helpers for the fuzz targets that decode records.

#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Json.h"

namespace nivora::fuzz {

// The value as text; the text of a value a decoder produced must read back as an equal value.
inline std::string writtenJson(const platform::json::Json& value) {
  std::string text = value.dump();
  const auto reread = platform::json::parse(text);
  FUZZ_CHECK(reread.ok(), "a written value does not parse: " + (reread.ok() ? "" : reread.error()) +
                              "\n  text: " + printable(text));
  FUZZ_CHECK(*reread == value, "a written value reads back differently: " + printable(text));
  return text;
}

}  // namespace nivora::fuzz
