#include "tools/gallery/SnapshotCompare.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "platform/foundation/AsideFile.h"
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
// A reference picture larger than this is not copied beside the comparison.
constexpr size_t kMaxPictureBytes = 256 * 1024 * 1024;
// What a comparison wrote into compare/, one name a line (relative to the gallery folder): the
// next comparison removes exactly these, and nothing else a user keeps there.
constexpr std::string_view kWrittenList = "compare/.written";
constexpr size_t kMaxWrittenList = 64 * 1024 * 1024;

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

// The reference picture `file` names, when it is a regular file inside the reference gallery:
// gallery.json is outside input, and its names may be absolute, climb out with "..", or pass
// through a link that leads elsewhere.
std::optional<fs::path> referencePicture(const fs::path& referenceDir, const std::string& file) {
  const fs::path name(file);
  if (file.empty() || file.find('\0') != std::string::npos || name.has_root_path()) {
    return std::nullopt;
  }
  for (const fs::path& part : name) {
    if (part == "..") return std::nullopt;
  }
  std::error_code error;
  const fs::path root = fs::canonical(referenceDir, error);
  if (error) return std::nullopt;
  const fs::path resolved = fs::canonical(root / name, error);
  if (error || !fs::is_regular_file(resolved, error)) return std::nullopt;
  const fs::path inside = resolved.lexically_relative(root);
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;
  return resolved;
}

// Whether `line` of the written list names a file a comparison writes: compare/difference/NAME or
// compare/reference/NAME, NAME a plain file name.
bool writtenByComparison(const std::string& line) {
  for (std::string_view folder : {"compare/difference/", "compare/reference/"}) {
    if (!line.starts_with(folder)) continue;
    const std::string_view name = std::string_view(line).substr(folder.size());
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
  }
  return false;
}

// Removes the regular files an earlier comparison listed as written; anything else in compare/ is
// the user's and stays.
void removeEarlierComparison(const fs::path& currentDir) {
  const fs::path list = currentDir / kWrittenList;
  const Expected<std::string> contents = platform::readFile(list, kMaxWrittenList);
  if (!contents) return;
  std::stringstream lines(*contents);
  std::error_code error;
  for (std::string line; std::getline(lines, line);) {
    if (!writtenByComparison(line)) continue;
    const fs::path file = currentDir / line;
    if (fs::symlink_status(file, error).type() == fs::file_type::regular) fs::remove(file, error);
  }
  fs::remove(list, error);
}

}  // namespace

Expected<std::vector<GalleryPicture>> readGalleryPictures(const fs::path& galleryDir) {
  const fs::path manifest = galleryDir / "gallery.json";
  const Expected<std::string> contents = platform::readFile(manifest, kMaxManifest);
  if (!contents) return Error{"cannot read " + manifest.string() + ": not a gallery"};
  auto parsed = platform::json::parse(*contents);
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
  removeEarlierComparison(currentDir);
  std::error_code error;
  fs::create_directories(compareDir / "difference", error);
  if (!error) fs::create_directories(compareDir / "reference", error);
  if (error) return Error{"cannot make " + compareDir.string() + ": " + error.message()};

  std::string written;  // the list of what this comparison writes
  auto copyReference = [&](const GalleryPicture& picture) -> std::string {
    const std::optional<fs::path> source = referencePicture(referenceDir, picture.file);
    if (!source) return "";
    const Expected<std::string> bytes = platform::readFile(*source, kMaxPictureBytes);
    const std::string name = "compare/reference/" + flatName(picture.id);
    if (!bytes || !platform::writeFileAtomically(currentDir / name, *bytes)) return "";
    written += name + "\n";
    return name;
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
    const std::optional<fs::path> oldFile = referencePicture(referenceDir, old.file);
    auto then = oldFile ? (*drawing)->decodeImageFile(*oldFile, 1, {})
                        : Expected<std::shared_ptr<const platform::ui::Bitmap>>(
                              Error{old.file + ": not a picture inside the reference gallery"});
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
        written += name + "\n";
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
  if (const platform::Status stored =
          platform::writeFileAtomically(currentDir / kWrittenList, written);
      !stored) {
    return Error{"cannot write " + (currentDir / kWrittenList).string() + ": " + stored.error()};
  }
  return report;
}

platform::Status acceptGallery(const fs::path& currentDir,
                               const std::vector<GalleryPicture>& current,
                               const fs::path& referenceDir) {
  auto reference = readGalleryPictures(referenceDir);
  if (!reference) return Error{reference.error()};
  const auto copy = [&](const std::string& name) -> platform::Status {
    const Expected<std::string> bytes = platform::readFile(currentDir / name, kMaxPictureBytes);
    if (!bytes) return Error{"cannot read " + (currentDir / name).string() + ": " + bytes.error()};
    const fs::path target = referenceDir / name;
    // A folder on the way that is a link to elsewhere is not followed out of the reference, nor
    // are folders made there: checked before anything is made, and again once it is.
    std::error_code error;
    const fs::path root = fs::canonical(referenceDir, error);
    const auto leadsOut = [&](const fs::path& folder) {
      const fs::path inside = folder.lexically_relative(root);
      return error || (!inside.empty() && *inside.begin() == "..");
    };
    bool out = leadsOut(fs::weakly_canonical(target.parent_path(), error));
    if (!out) {
      fs::create_directories(target.parent_path(), error);
      out = leadsOut(fs::canonical(target.parent_path(), error));
    }
    if (out)
      return Error{"cannot write " + target.string() + ": its folder leads out of " +
                   referenceDir.string()};
    if (const platform::Status written = platform::writeFileAtomically(target, *bytes); !written)
      return Error{"cannot write " + target.string() + ": " + written.error()};
    return platform::Status::success();
  };
  std::set<fs::path> kept;
  for (const GalleryPicture& picture : current) {
    if (!kept.insert(fs::weakly_canonical(referenceDir / picture.file)).second) continue;
    if (platform::Status copied = copy(picture.file); !copied) return copied;
  }
  for (const std::string name : {"gallery.json", "index.html"}) {
    if (platform::Status copied = copy(name); !copied) return copied;
  }
  std::error_code error;
  for (const GalleryPicture& picture : *reference) {
    const std::optional<fs::path> old = referencePicture(referenceDir, picture.file);
    if (old && !kept.contains(*old)) fs::remove(*old, error);
  }
  // The reference's kept outputs: files named by a SHA-256 of a job's id.
  const fs::path jobs = referenceDir / ".gallery" / "jobs";
  for (const auto& entry : fs::directory_iterator(jobs, error)) {
    const std::string name = entry.path().filename().string();
    const bool ours = name.size() == 64 + 5 && name.ends_with(".json") &&
                      name.find_first_not_of("0123456789abcdef") == 64;
    if (ours && entry.symlink_status(error).type() == fs::file_type::regular)
      fs::remove(entry.path(), error);
  }
  return platform::Status::success();
}

}  // namespace nivora::tools
