#pragma once
// The gallery's pages: one self-contained HTML file each (styles, script and data inside; the
// pictures beside it), that works opened from the file system.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Expected.h"
#include "platform/foundation/JsonValue.h"
#include "tools/gallery/GalleryPicture.h"
#include "tools/gallery/SnapshotCompare.h"

namespace nivora::tools {

// Writes a file of the gallery aside and renames it into place; an error naming it and why.
platform::Status writeGalleryFile(const std::filesystem::path& file, std::string_view text);

// JSON text safe inside a <script> element: '<', '>' and '&' written as \u escapes, so that no
// text from a store can end the element.
std::string scriptSafeJson(const platform::json::Json& json);

// What index.html shows of a comparison: its page and the ids of the changed pictures.
struct CompareSummary {
  std::string page;  // relative to the gallery folder
  std::vector<std::string> changed;
};

// The data index.html's script reads: `about` for the header (instant, zone, scale, counts),
// `failures` above the cards, `names` the names people read for kinds, families, languages and
// devices, and what a comparison found. A live page adds "live" to it.
platform::json::Json indexPageData(const std::vector<GalleryPicture>& pictures,
                                   const platform::json::Json& about,
                                   const std::vector<std::string>& failures,
                                   const platform::json::Json& names,
                                   const std::optional<CompareSummary>& compare);

// index.html: a card for each kind, language and device with a strip of pictures a family,
// grouped by section, with filters; a slider through each strip; tap targets that say what they
// open; the model of the picture shown.
std::string indexPageHtml(const platform::json::Json& data);
platform::Status writeIndexPage(const std::filesystem::path& file,
                                const platform::json::Json& data);

// compare.html: changed pictures with reference, current and difference side by side, then the
// added and removed ones.
platform::Status writeComparePage(const std::filesystem::path& file, const CompareReport& report,
                                  const std::string& referenceDir, int tolerance);

}  // namespace nivora::tools
