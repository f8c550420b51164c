#pragma once
// A whole file (or stream) read into memory, up to a cap: the one reader of the small files the
// programs load (maps, tables, records, pictures). AsideFile.h is the matching writer. Errors are
// the reasons of FileSystem.h; callers word their own errors around them.

#include <cstddef>
#include <filesystem>
#include <istream>
#include <string>

#include "platform/foundation/Expected.h"
#include "platform/foundation/FileSystem.h"

namespace platform {

// The rest of `in`. Reading stops as soon as more than `maxBytes` have come: largerThan(maxBytes);
// a stream that fails part way gives the text of EIO.
Expected<std::string> readStream(std::istream& in, size_t maxBytes);

// The whole regular file at `file` (a link is followed), from the current file system (see
// FileSystem::readFile).
Expected<std::string> readFile(const std::filesystem::path& file, size_t maxBytes);

}  // namespace platform
