#include "platform/foundation/FileContents.h"

#include <cerrno>

namespace platform {

Expected<std::string> readStream(std::istream& in, size_t maxBytes) {
  std::string bytes;
  char buffer[64 * 1024];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const auto count = static_cast<size_t>(in.gcount());
    if (count > maxBytes - bytes.size()) return Error{largerThan(maxBytes)};
    bytes.append(buffer, count);
  }
  if (in.bad()) return fileError(EIO);
  return bytes;
}

Expected<std::string> readFile(const std::filesystem::path& file, size_t maxBytes) {
  return currentFileSystem().readFile(file, maxBytes);
}

}  // namespace platform
