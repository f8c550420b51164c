#pragma once
// A string table: the "key" = "value"; text format of the .strings files in a language folder.
//
// Accepted: UTF-8 (with or without a byte-order mark) or UTF-16 with a byte-order mark; comments
// (/* … */ and // to the end of the line) anywhere between tokens; quoted strings with the escapes
// \" \\ \' \n \t \r \0 \a \b \f \v, \Uxxxx / \uxxxx (UTF-16 units, surrogate pairs joined) and \ooo
// (octal); bare words of letters, digits and _ . $ : / - as keys or values; "key"; alone (the value
// is the key). A later entry for the same key replaces the earlier one.
// A table that breaks these rules is rejected whole, with the line of the first fault, as the
// platform does: a half-read table would show a random mix of texts and keys.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Expected.h"

namespace platform {

class StringsTable {
 public:
  StringsTable() = default;
  static Expected<StringsTable> parse(std::string_view fileBytes);

  std::optional<std::string> lookup(std::string_view key) const;
  size_t size() const { return entries_.size(); }
  const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }

 private:
  std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace platform
