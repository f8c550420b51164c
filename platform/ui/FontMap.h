#pragma once
// The face-name map of the packaged fonts ("<resources>/Fonts/fonts.json"): which file serves
// which face name, in which family and weight, the system family and the fallback families. The
// reading alone, apart from the font library, so it can be checked on any bytes.
//
//   {"faces": {"Roobert-Regular": {"file": "Inter-Regular.otf", "family": "Inter",
//                                  "weight": 400}, ...},
//    "system": {"family": "Inter"},
//    "fallback": [{"files": ["NotoSansHebrew-Regular.ttf", ...], "family": "Noto Sans Hebrew"},
//                 {"file": "NotoColorEmoji.ttf", "family": "Noto Color Emoji", "emoji": true}]}

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Expected.h"

namespace platform::ui {

struct FontMap {
  struct Face {
    std::string family;
    int weight = 400;  // 1...1000, as CSS and the text library count
  };
  std::map<std::string, Face, std::less<>> faces;
  std::string systemFamily = "Inter";
  std::vector<std::string> fallbackFamilies;
  // The fallback family marked "emoji": true, which draws the emoji (the characters emoji by
  // default, and those U+FE0F asks to be) before any other face; empty when none is marked.
  std::string emojiFamily;
  // Every file the map names, in order: plain names inside the map's folder.
  std::vector<std::string> files;
};

// The map in `text`; an error naming the fault for anything but a JSON object whose "faces" is
// an object of well-formed entries. An entry names its family and either one file ("file") or
// several weights of it ("files"), and may give a weight; a file name must be a plain name (no
// separators, not "." or ".."). "system" and "fallback" are optional; at most one fallback entry
// has "emoji": true.
Expected<FontMap> parseFontMap(std::string_view text);

// The packaged map (<resources>/Fonts/fonts.json, read from the disk), read once for the process;
// null when it cannot be read or is malformed (a program without its resources). It answers which
// face names exist without loading the font library. Safe from any thread.
const FontMap* packagedFontMap();

}  // namespace platform::ui
