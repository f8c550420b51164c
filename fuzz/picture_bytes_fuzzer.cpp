// Pictures arrive from the network (affirmation pictures, notification pictures) and are decoded
// by the drawing stack, through its table of functions as the programs call it, at the size they
// are drawn. The first byte picks the drawn size; the rest are the picture's bytes. Checks, for
// any bytes:
// - a refused picture says why;
// - a decoded picture has a positive size, width x height pixels, no more than the decoded caps,
//   and premultiplied pixels (no colour component above its alpha);
// - a decoded picture's header reads, the picture is no larger than the header says, and its size
//   in points is exactly the header's at its scale, however it was reduced;
// - a picture at least as large as its drawn size still covers it after the reduction (unless
//   covering it would pass the decoded caps), and is reduced to at most twice the drawn size on
//   one side at least.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/render/ImageDecoder.h"

namespace {

using platform::ui::Bitmap;
using platform::ui::PixelSize;

// No drawn size, a widget's planet and badge, the affirmation picture's largest, odd ones.
constexpr std::array<PixelSize, 6> kDrawnSizes = {
    {{0, 0}, {28, 28}, {84, 84}, {1092, 510}, {1, 1}, {3, 7}}};

std::string sizeText(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const PixelSize drawn = kDrawnSizes[data[0] % kDrawnSizes.size()];
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  const auto header = platform::ui::readImageSize(bytes);
  // As libjpeg-turbo's own fuzzers do, large pictures the decoder would take are left out: their
  // cost grows with their size whatever their bytes (a truncated JPEG is decoded to its end, a
  // progressive one zeroes its whole-picture buffers first), and smaller ones reach the same
  // paths. A picture may be 64 Ki pixels, or four times the drawn area (up to a mebipixel), so
  // the reduction to every drawn size is reached; pictures past the decoder's limits stay in,
  // refused from their header.
  const long long allowed =
      std::min(1LL << 20, std::max(1LL << 16, 4LL * drawn.width * drawn.height));
  if (header.ok() && static_cast<long long>(header->width) * header->height > allowed) return 0;
  const auto functions = platform::ui::drawing();
  FUZZ_CHECK(functions.ok(), "the drawing stack is linked in");
  const auto decoded = (*functions)->decodeImage(bytes, 2, drawn);
  if (!decoded) {
    FUZZ_CHECK(!decoded.error().empty(), "a refused picture says why");
    return 0;
  }
  const Bitmap& bitmap = **decoded;
  const std::string got = sizeText(bitmap.width, bitmap.height);
  FUZZ_CHECK(bitmap.width > 0 && bitmap.height > 0, "empty picture " + got);
  FUZZ_CHECK(bitmap.pixels.size() == static_cast<size_t>(bitmap.width) * bitmap.height,
             "pixel count does not match " + got);
  FUZZ_CHECK(
      static_cast<long long>(bitmap.width) * bitmap.height <= platform::ui::kMaxDecodedPixels &&
          bitmap.width <= platform::ui::kMaxDecodedSide &&
          bitmap.height <= platform::ui::kMaxDecodedSide,
      "decoded past the caps: " + got);
  FUZZ_CHECK(bitmap.scale > 0, "no scale");
  for (const std::uint32_t pixel : bitmap.pixels) {
    const std::uint32_t alpha = pixel >> 24;
    FUZZ_CHECK(((pixel >> 16) & 0xFF) <= alpha && ((pixel >> 8) & 0xFF) <= alpha &&
                   (pixel & 0xFF) <= alpha,
               "not premultiplied");
  }
  FUZZ_CHECK(header.ok(), "decodes but its header does not read: " + header.error());
  const std::string full = sizeText(header->width, header->height);
  FUZZ_CHECK(bitmap.width <= header->width && bitmap.height <= header->height,
             "decoded " + got + " larger than its header's " + full);
  FUZZ_CHECK(bitmap.pointSize().width == header->width / 2.0 &&
                 bitmap.pointSize().height == header->height / 2.0,
             "decoded " + got + " of " + full + " not the header's size in points");
  const int factor = std::max(1, std::min(header->width / std::max(drawn.width, 1),
                                          header->height / std::max(drawn.height, 1)));
  const long long covering = static_cast<long long>((header->width + factor - 1) / factor) *
                             ((header->height + factor - 1) / factor);
  if (drawn.width > 0 && header->width >= drawn.width && header->height >= drawn.height &&
      covering <= platform::ui::kMaxDecodedPixels &&
      (header->width + factor - 1) / factor <= platform::ui::kMaxDecodedSide &&
      (header->height + factor - 1) / factor <= platform::ui::kMaxDecodedSide) {
    FUZZ_CHECK(bitmap.width >= drawn.width && bitmap.height >= drawn.height,
               "decoded " + got + " of " + full + " does not cover the drawn " +
                   sizeText(drawn.width, drawn.height));
    FUZZ_CHECK(bitmap.width < 2 * drawn.width + 1 || bitmap.height < 2 * drawn.height + 1,
               "decoded " + got + " of " + full + " more than twice the drawn " +
                   sizeText(drawn.width, drawn.height));
  }
  return 0;
}
