// The face-name map ships with the programs, but a damaged install or a bad edit can put anything
// in it. Checks, for any bytes:
// - a refused map says why;
// - an accepted map names only plain file names and weights 1...1000, and at least one file a
//   face or fallback family;
// - an accepted map written back in canonical form reads back equal.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJson.h"
#include "platform/ui/FontMap.h"

namespace {

using nivora::fuzz::printable;
using nivora::fuzz::quotedJson;
using platform::ui::FontMap;

// Each face with a file list of its own; the files are handed out in order.
std::string canonicalText(const FontMap& map) {
  std::string out = "{\"faces\": {";
  size_t file = 0;
  auto files = [&](size_t count) {
    std::string list = "[";
    for (size_t i = 0; i < count; ++i) list += (i ? ", " : "") + quotedJson(map.files[file++]);
    return list + "]";
  };
  // Every face and fallback entry names at least one file; the rest go with the last entry.
  const size_t entries = map.faces.size() + map.fallbackFamilies.size();
  auto share = [&](size_t index) { return index + 1 < entries ? 1 : map.files.size() - file; };
  size_t index = 0;
  for (const auto& [name, face] : map.faces) {
    out += (index ? ", " : "") + quotedJson(name) + ": {\"files\": " + files(share(index)) +
           ", \"family\": " + quotedJson(face.family) +
           ", \"weight\": " + std::to_string(face.weight) + "}";
    ++index;
  }
  out += "}, \"system\": {\"family\": " + quotedJson(map.systemFamily) + "}, \"fallback\": [";
  for (size_t i = 0; i < map.fallbackFamilies.size(); ++i, ++index)
    out += (i ? ", " : "") + std::string("{\"files\": ") + files(share(index)) +
           ", \"family\": " + quotedJson(map.fallbackFamilies[i]) + "}";
  return out + "]}";
}

bool plainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto map = platform::ui::parseFontMap(text);
  if (!map) {
    FUZZ_CHECK(!map.error().empty(), "a refused map says why");
    return 0;
  }
  for (const std::string& file : map->files)
    FUZZ_CHECK(plainFileName(file), "file name not plain: " + printable(file));
  for (const auto& [name, face] : map->faces)
    FUZZ_CHECK(face.weight >= 1 && face.weight <= 1000,
               "weight " + std::to_string(face.weight) + " of " + printable(name));
  FUZZ_CHECK(map->files.size() >= map->faces.size() + map->fallbackFamilies.size(),
             "an entry without a file");

  const std::string written = canonicalText(*map);
  const auto reread = platform::ui::parseFontMap(written);
  FUZZ_CHECK(reread.ok(), "canonical text refused: " + (reread.ok() ? "" : reread.error()) +
                              "\n  text: " + printable(written));
  FUZZ_CHECK(reread->files == map->files && reread->systemFamily == map->systemFamily &&
                 reread->fallbackFamilies == map->fallbackFamilies &&
                 reread->faces.size() == map->faces.size(),
             "canonical text reads back different: " + printable(written));
  for (const auto& [name, face] : map->faces) {
    const auto found = reread->faces.find(name);
    FUZZ_CHECK(found != reread->faces.end() && found->second.family == face.family &&
                   found->second.weight == face.weight,
               "face reads back different: " + printable(name));
  }
  return 0;
}
