#pragma once
// Picture decoding: PNG, JPEG and WebP bytes to a Bitmap (premultiplied ARGB), recognised by
// their signatures. Safe from any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "platform/foundation/Expected.h"
#include "platform/ui/Bitmap.h"

namespace platform::ui {

// The picture at `scale` pixels a point. With a drawn size (the pixels it covers on the canvas)
// it is decoded reduced by the largest whole factor that still covers that size in both
// dimensions (a box average; JPEG and WebP reduce inside their decoders), so a large picture drawn
// small never exists at full size; without one only the caps of Bitmap.h reduce it. A reduced
// picture keeps its own size in points exactly (Bitmap::pointSize); its scale (pixels a point)
// shrinks with it. Time and memory are bounded by the limits of Bitmap.h whatever the bytes: past
// them, as for bytes of another format or truncated or corrupt data, an error (never a crash).
Expected<std::shared_ptr<const Bitmap>> decodeImage(std::span<const std::uint8_t> bytes,
                                                    double scale = 1, PixelSize drawn = {});

// A picture file this large could not be decoded within the pixel limits anyway.
inline constexpr size_t kMaxPictureFileBytes = 256 * 1024 * 1024;

// The same for the bytes of a file, read through the program's file system; past
// kMaxPictureFileBytes an error saying so.
Expected<std::shared_ptr<const Bitmap>> decodeImageFile(const std::filesystem::path& file,
                                                        double scale = 1, PixelSize drawn = {});

// The pixel size of PNG, JPEG or WebP bytes from their decoder's header read, without decoding
// the pixels; an error where decodeImage would refuse the header (another format, a damaged or
// truncated header, a picture past the limits, what it would hold whole among them): layout and
// decoding refuse the same pictures from their headers.
Expected<PixelSize> readImageSize(std::span<const std::uint8_t> bytes);

}  // namespace platform::ui
