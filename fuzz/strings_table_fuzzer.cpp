// String tables come from resource bundles, which a translator or a damaged download can fill with
// anything. Checks, for any bytes:
// - text that is not well-formed UTF-8 (and has no UTF-16 byte-order mark) is rejected, and
//   well-formed text is never rejected as "not UTF-8";
// - every key and value of an accepted table is well-formed UTF-8 and found by lookup();
// - an accepted table written back in the canonical "key" = "value"; form reads back equal;
// - the same text as UTF-16 (either byte order, with a byte-order mark) gives the same result,
//   down to the error text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/bundle/StringsTable.h"

namespace {

using nivora::fuzz::isWellFormedUtf8;
using nivora::fuzz::printable;
using platform::Expected;
using platform::StringsTable;

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

std::string canonicalText(const StringsTable& table) {
  std::string out = "/* written back by the fuzz target */\n";
  for (const auto& [key, value] : table.entries())
    out += quoted(key) + " = " + quoted(value) + ";\n";
  return out;
}

// Precondition: well-formed UTF-8.
std::string toUtf16WithMark(std::string_view utf8, bool bigEndian) {
  std::string out;
  auto unit = [&](uint32_t u) {
    const auto high = static_cast<char>(u >> 8);
    const auto low = static_cast<char>(u & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  };
  unit(0xFEFF);
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t codePoint = length == 1   ? lead
                         : length == 2 ? lead & 0x1F
                         : length == 3 ? lead & 0x0F
                                       : lead & 0x07;
    for (size_t k = 1; k < length; ++k)
      codePoint = codePoint << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    if (codePoint >= 0x10000) {
      codePoint -= 0x10000;
      unit(0xD800 + (codePoint >> 10));
      unit(0xDC00 + (codePoint & 0x3FF));
    } else {
      unit(codePoint);
    }
    i += length;
  }
  return out;
}

bool sameResult(const Expected<StringsTable>& a, const Expected<StringsTable>& b) {
  if (a.ok() != b.ok()) return false;
  return a.ok() ? a->entries() == b->entries() : a.error() == b.error();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Expected<StringsTable> table = StringsTable::parse(bytes);

  const bool utf16 = bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                           (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
  std::string_view utf8 = bytes;
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  const bool wellFormed = !utf16 && isWellFormedUtf8(utf8);

  if (!table.ok()) {
    FUZZ_CHECK(!table.error().empty(), "a rejected table says why");
    FUZZ_CHECK(!wellFormed || table.error().find("not UTF-8") == std::string::npos,
               "well-formed UTF-8 rejected as not UTF-8: " + printable(bytes));
  } else {
    FUZZ_CHECK(utf16 || wellFormed, "ill-formed UTF-8 accepted: " + printable(bytes));
    for (const auto& [key, value] : table->entries()) {
      FUZZ_CHECK(isWellFormedUtf8(key) && isWellFormedUtf8(value),
                 "entry is not UTF-8: " + printable(key) + " = " + printable(value));
      const auto found = table->lookup(key);
      FUZZ_CHECK(found && *found == value, "lookup misses key " + printable(key));
    }
    FUZZ_CHECK(table->size() == table->entries().size(), "size() disagrees with entries()");

    const std::string written = canonicalText(*table);
    const Expected<StringsTable> reread = StringsTable::parse(written);
    FUZZ_CHECK(reread.ok(), "canonical text rejected: " + (reread.ok() ? "" : reread.error()) +
                                "\n  text: " + printable(written));
    FUZZ_CHECK(reread->entries() == table->entries(),
               "canonical text reads back different entries: " + printable(written));
  }

  if (wellFormed) {
    for (const bool bigEndian : {false, true}) {
      const Expected<StringsTable> asUtf16 = StringsTable::parse(toUtf16WithMark(utf8, bigEndian));
      FUZZ_CHECK(sameResult(table, asUtf16),
                 std::string(bigEndian ? "UTF-16BE" : "UTF-16LE") +
                     " reads differently from UTF-8: " + printable(bytes));
    }
  }
  return 0;
}
