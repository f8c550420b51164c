#pragma once
// Snapshot comparison of two galleries drawn with the same options: pictures paired by id, a
// per-pixel difference with a tolerance, a difference image for each changed picture.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Expected.h"
#include "tools/gallery/GalleryPicture.h"

namespace nivora::tools {

struct PictureChange {
  std::string id;
  std::string reference;   // file relative to the gallery folder (a copy of the reference's)
  std::string current;     // file relative to the gallery folder
  std::string difference;  // the difference image, relative to the gallery folder
  long long changedPixels = 0;
  double changedShare = 0;  // of the picture's pixels; 1 when the sizes differ
  std::string note;         // "size 316x316 → 330x330", "cannot read …"
};

struct CompareReport {
  std::vector<PictureChange> changed;
  std::vector<GalleryPicture> added;    // in the current gallery only
  std::vector<GalleryPicture> removed;  // in the reference only (files copied beside)
  int unchanged = 0;
  bool anyChange() const { return !changed.empty() || !added.empty() || !removed.empty(); }
};

// The pictures of a gallery folder, as its gallery.json lists them.
platform::Expected<std::vector<GalleryPicture>> readGalleryPictures(
    const std::filesystem::path& galleryDir);

// Compares the current pictures (in `currentDir`) with the reference gallery's. A pixel differs
// when one of its components differs by more than `tolerance` (0...255). Difference images and
// copies of reference pictures go to `currentDir`/compare/, with the list of what was written
// there; the next comparison removes only what that list names. Only regular files inside
// `referenceDir` are read as reference pictures, whatever its gallery.json names: any other name
// is a changed picture that cannot be read.
platform::Expected<CompareReport> compareGalleries(const std::filesystem::path& currentDir,
                                                   const std::vector<GalleryPicture>& current,
                                                   const std::filesystem::path& referenceDir,
                                                   int tolerance);

// Makes the reference gallery the current one, as snapshot tools record a new reference: every
// current picture is written into `referenceDir` under its own name, its gallery.json and
// index.html replaced, and the reference pictures the current gallery no longer has removed (only
// regular files inside `referenceDir`). Its kept job outputs go too, so that a gallery drawn
// into it later reuses nothing of what it held before.
platform::Status acceptGallery(const std::filesystem::path& currentDir,
                               const std::vector<GalleryPicture>& current,
                               const std::filesystem::path& referenceDir);

}  // namespace nivora::tools
