#include "platform/foundation/AsideFile.h"

#include <cerrno>

namespace platform {

AsideFile::AsideFile(const std::filesystem::path& file, FileSystem& files) {
  Expected<std::unique_ptr<AsideFileWriter>> writer = files.writeAside(file);
  if (writer)
    writer_ = std::move(*writer);
  else
    creation_ = Error{writer.error()};
}

Status AsideFile::write(std::span<const uint8_t> bytes) {
  if (!writer_) return fileError(EBADF);
  return writer_->write(bytes);
}

Status AsideFile::commit() {
  if (!writer_) return fileError(EBADF);
  return writer_->commit();
}

Status writeFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                           FileSystem& files) {
  AsideFile aside(file, files);
  if (!aside.creation()) return aside.creation();
  if (Status written = aside.write(bytes); !written) return written;
  return aside.commit();
}

Status writeFileAtomically(const std::filesystem::path& file, std::string_view text,
                           FileSystem& files) {
  return writeFileAtomically(
      file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), files);
}

}  // namespace platform
