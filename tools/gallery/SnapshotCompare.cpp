#include "tools/gallery/SnapshotCompare.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/foundation/FileContents.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Drawing.h"

namespace nivora::tools {

namespace fs = std::filesystem;
using platform::Error;
using platform::Expected;
using Json = platform::json::Json;

namespace {

constexpr size_t kMaxManifest = 256 * 1024 * 1024;

// A file name for a picture id ("widget/…/03" → "widget__…__03.png").
std::string flatName(std::string id) {
  std::replace(id.begin(), id.end(), '/', '_');
  return id + ".png";
}

int component(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

bool differs(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16, 24}) {
    if (std::abs(component(a, shift) - component(b, shift)) > tolerance) return true;
  }
  return false;
}

// The current picture faded to a fifth of its opacity, differing pixels solid magenta.
platform::ui::RenderedImage differenceImage(const platform::ui::Bitmap& current,
                                            const std::vector<bool>& changed) {
  platform::ui::RenderedImage image;
  image.bitmap.width = current.width;
  image.bitmap.height = current.height;
  image.bitmap.scale = 1;
  image.bitmap.pixels.resize(current.pixels.size());
  for (size_t i = 0; i < current.pixels.size(); ++i) {
    if (changed[i]) {
      image.bitmap.pixels[i] = 0xFFFF00FF;
      continue;
    }
    const uint32_t p = current.pixels[i];
    uint32_t faded = 0;
    for (int shift : {0, 8, 16, 24}) {
      faded |= static_cast<uint32_t>(component(p, shift) / 5) << shift;
    }
    image.bitmap.pixels[i] = faded;
  }
  return image;
}

}  // namespace

Expected<std::vector<GalleryPicture>> readGalleryPictures(const fs::path& galleryDir) {
  const fs::path manifest = galleryDir / "gallery.json";
  const platform::FileContents contents = platform::readFile(manifest, kMaxManifest);
  if (!contents.ok()) return Error{"cannot read " + manifest.string() + ": not a gallery"};
  auto parsed = platform::json::parse(contents.bytes);
  if (!parsed || !parsed->is_object() || !(*parsed)["pictures"].is_array()) {
    return Error{manifest.string() + " is not a gallery's list of pictures"};
  }
  std::vector<GalleryPicture> pictures;
  for (const Json& item : (*parsed)["pictures"]) {
    GalleryPicture picture;
    if (!fromJson(item, picture)) return Error{manifest.string() + " has a damaged picture entry"};
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

Expected<CompareReport> compareGalleries(const fs::path& currentDir,
                                         const std::vector<GalleryPicture>& current,
                                         const fs::path& referenceDir, int tolerance) {
  auto reference = readGalleryPictures(referenceDir);
  if (!reference) return Error{reference.error()};
  auto drawing = platform::ui::drawing();
  if (!drawing) return Error{drawing.error()};

  const fs::path compareDir = currentDir / "compare";
  std::error_code error;
  fs::remove_all(compareDir, error);
  fs::create_directories(compareDir / "difference", error);
  fs::create_directories(compareDir / "reference", error);
  if (error) return Error{"cannot make " + compareDir.string() + ": " + error.message()};

  auto copyReference = [&](const GalleryPicture& picture) -> std::string {
    const std::string name = "compare/reference/" + flatName(picture.id);
    std::error_code copyError;
    fs::copy_file(referenceDir / picture.file, currentDir / name,
                  fs::copy_options::overwrite_existing, copyError);
    return copyError ? "" : name;
  };

  std::map<std::string, const GalleryPicture*> before;
  for (const GalleryPicture& picture : *reference) before[picture.id] = &picture;
  CompareReport report;
  for (const GalleryPicture& picture : current) {
    const auto found = before.find(picture.id);
    if (found == before.end()) {
      report.added.push_back(picture);
      continue;
    }
    const GalleryPicture& old = *found->second;
    before.erase(found);
    auto now = (*drawing)->decodeImageFile(currentDir / picture.file, 1, {});
    auto then = (*drawing)->decodeImageFile(referenceDir / old.file, 1, {});
    PictureChange change{picture.id, "", picture.file, "", 0, 0, ""};
    if (!now || !then) {
      change.note = !now ? now.error() : then.error();
      change.changedShare = 1;
    } else if ((*now)->width != (*then)->width || (*now)->height != (*then)->height) {
      change.note = "size " + std::to_string((*then)->width) + "x" +
                    std::to_string((*then)->height) + " → " + std::to_string((*now)->width) + "x" +
                    std::to_string((*now)->height);
      change.changedShare = 1;
      change.changedPixels = static_cast<long long>((*now)->pixels.size());
    } else {
      const auto& a = (*now)->pixels;
      const auto& b = (*then)->pixels;
      std::vector<bool> changed(a.size());
      for (size_t i = 0; i < a.size(); ++i) {
        changed[i] = differs(a[i], b[i], tolerance);
        change.changedPixels += changed[i] ? 1 : 0;
      }
      if (change.changedPixels == 0) {
        ++report.unchanged;
        continue;
      }
      change.changedShare = static_cast<double>(change.changedPixels) / a.size();
      const std::string name = "compare/difference/" + flatName(picture.id);
      if ((*drawing)->writePNG(differenceImage(**now, changed), currentDir / name)) {
        change.difference = name;
      }
    }
    change.reference = copyReference(old);
    report.changed.push_back(std::move(change));
  }
  for (const GalleryPicture& picture : *reference) {
    if (!before.contains(picture.id)) continue;
    GalleryPicture removed = picture;
    removed.file = copyReference(picture);
    report.removed.push_back(std::move(removed));
  }
  return report;
}

}  // namespace nivora::tools
