#pragma once
// Picture decoding: PNG, JPEG and WebP bytes to a Bitmap (premultiplied ARGB), recognised by
// their signatures. Safe from any thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "platform/foundation/Expected.h"
#include "platform/ui/Bitmap.h"

namespace platform::ui {

// An error (never a crash) for bytes of another format, truncated or corrupt data, and pictures
// larger than 16384 pixels a side or 64 million pixels in all.
Expected<std::shared_ptr<const Bitmap>> decodeImage(std::span<const std::uint8_t> bytes,
                                                    double scale = 1);

Expected<std::shared_ptr<const Bitmap>> decodeImageFile(const std::filesystem::path& file,
                                                        double scale = 1);

}  // namespace platform::ui
