#pragma once
// A whole file (or stream) read into memory, up to a cap: the one reader of the small files the
// programs load (maps, tables, records, pictures). AsideFile.h is the matching writer. Callers
// word their own errors from the failure.

#include <cstddef>
#include <filesystem>
#include <istream>
#include <string>

namespace platform {

struct FileContents {
  enum class Failure {
    none,
    open,      // missing, not a regular file, or not readable
    read,      // the stream failed part way
    tooLarge,  // more than the cap: nothing is kept
  };
  Failure failure = Failure::none;
  std::string bytes;  // empty unless ok()

  bool ok() const { return failure == Failure::none; }
};

// The rest of `in`. Reading stops as soon as more than `maxBytes` have come.
FileContents readStream(std::istream& in, size_t maxBytes);

// The whole regular file at `file` (a link is followed).
FileContents readFile(const std::filesystem::path& file, size_t maxBytes);

}  // namespace platform
