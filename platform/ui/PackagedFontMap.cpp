// Apart from the map's reader: the drawing module carries the reader, not the program's bundle.
#include <optional>
#include <string>

#include "platform/bundle/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/ui/FontMap.h"

namespace platform::ui {

const FontMap* packagedFontMap() {
  static const std::optional<FontMap> map = []() -> std::optional<FontMap> {
    // The map names a few dozen faces; a file far larger is not one.
    const Expected<std::string> text = realFileSystem().readFile(
        Bundle::resourcesDirectory() / "Fonts" / "fonts.json", 1024 * 1024);
    if (!text) return std::nullopt;
    Expected<FontMap> parsed = parseFontMap(*text);
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
  }();
  return map ? &*map : nullptr;
}

}  // namespace platform::ui
