#include "platform/foundation/FileContents.h"

#include <fstream>
#include <system_error>

namespace platform {

FileContents readStream(std::istream& in, size_t maxBytes) {
  FileContents contents;
  char buffer[64 * 1024];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const auto count = static_cast<size_t>(in.gcount());
    if (count > maxBytes - contents.bytes.size()) return {FileContents::Failure::tooLarge, {}};
    contents.bytes.append(buffer, count);
  }
  if (in.bad()) return {FileContents::Failure::read, {}};
  return contents;
}

FileContents readFile(const std::filesystem::path& file, size_t maxBytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return {FileContents::Failure::open, {}};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {FileContents::Failure::open, {}};
  return readStream(in, maxBytes);
}

}  // namespace platform
