#pragma once
// gallery: draws every widget, Live Activity, notification view and the toolkit showcase through
// the real host programs, into one folder with a page, and compares it with an earlier gallery.

#include <filesystem>
#include <ostream>
#include <utility>

#include "platform/foundation/Expected.h"

namespace nivora::tools {

// Holds a gallery folder for one gallery at a time (an advisory lock on .gallery/lock, given up
// when the holder goes, also when the process ends).
struct GalleryFolderLock {
  GalleryFolderLock() = default;
  GalleryFolderLock(GalleryFolderLock&& other) noexcept : fd(other.fd) { other.fd = -1; }
  GalleryFolderLock& operator=(GalleryFolderLock&& other) noexcept {
    std::swap(fd, other.fd);
    return *this;
  }
  ~GalleryFolderLock();
  int fd = -1;
};

// Takes the folder's lock; an error naming the folder when another gallery holds it.
platform::Expected<GalleryFolderLock> lockGalleryFolder(const std::filesystem::path& outDir);

// The whole command; `progress` gets a bar when `terminal`, a line a step otherwise.
int runGallery(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
               bool terminal);

}  // namespace nivora::tools
