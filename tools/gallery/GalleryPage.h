#pragma once
// The gallery's pages: one self-contained HTML file each (styles, script and data inside; the
// pictures beside it), that works opened from the file system.

#include <filesystem>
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

// index.html: the pictures by section, kind, family, language and device, with filters; each
// strip with a slider through its positions; tap targets outlined on hover; the model beside.
// `about` is shown in the header (instant, zone, scale, counts) and `failures` above the grid.
platform::Status writeIndexPage(const std::filesystem::path& file,
                                const std::vector<GalleryPicture>& pictures,
                                const platform::json::Json& about,
                                const std::vector<std::string>& failures);

// compare.html: changed pictures with reference, current and difference side by side, then the
// added and removed ones.
platform::Status writeComparePage(const std::filesystem::path& file, const CompareReport& report,
                                  const std::string& referenceDir, int tolerance);

}  // namespace nivora::tools
