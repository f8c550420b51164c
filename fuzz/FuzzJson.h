#pragma once
// JSON helpers for the fuzz targets.

#include <cstdio>
#include <string>
#include <string_view>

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

// The bytes as a JSON string: quotes, backslashes and control characters escaped, every other
// byte as it is (ill-formed UTF-8 stays ill-formed, for the reader under test to refuse).
inline std::string quotedJson(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + '"';
}

}  // namespace nivora::fuzz
