#pragma once
// A file written beside its final place and renamed into place when complete: readers never see
// part of it, a failure leaves nothing behind, and a link at the final path is replaced, never
// written through (the aside file is made fresh, mkstemp's O_EXCL). Only a regular file or a link
// is ever replaced: a device, a named pipe, a socket or a folder at the final path is the error
// kNotARegularFile, checked when the aside file is made and again just before the rename. Errors
// are the reasons of FileSystem.h.
//
//   AsideFile aside(out);
//   if (!aside.creation()) ...aside.creation().error()...;
//   if (Status s = aside.write(bytes); !s) ...;
//   if (Status s = aside.commit(); !s) ...;   // otherwise the destructor removes it

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "platform/foundation/Expected.h"
#include "platform/foundation/FileSystem.h"

namespace platform {

class AsideFile {
 public:
  // Creates a fresh file beside `file` (same folder, so the rename stays on one file system).
  explicit AsideFile(const std::filesystem::path& file, FileSystem& files = currentFileSystem());
  AsideFile(AsideFile&&) = default;
  AsideFile& operator=(AsideFile&&) = default;

  // Whether the aside file was made; why not.
  const Status& creation() const { return creation_; }

  // Appends all of `bytes`.
  Status write(std::span<const uint8_t> bytes);

  // Flushes and closes the file (readable as an ordinary file would be), then renames it over the
  // final path. Once only.
  Status commit();

 private:
  Status creation_;
  std::unique_ptr<AsideFileWriter> writer_;
};

// The whole file written aside and renamed into place: the first failure, if any.
Status writeFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                           FileSystem& files = currentFileSystem());
Status writeFileAtomically(const std::filesystem::path& file, std::string_view text,
                           FileSystem& files = currentFileSystem());

}  // namespace platform
