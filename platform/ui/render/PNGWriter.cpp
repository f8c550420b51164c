// writePNG: the PNG container written here around one zlib stream from libdeflate, with
// settings chosen for drawn pictures (large flat areas, a few anti-aliased edges).

#include <libdeflate.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/AsideFile.h"
#include "platform/ui/render/DrawingStack.h"
#include "platform/ui/render/Renderer.h"

namespace platform::ui {
namespace {

using png_byte = std::uint8_t;

// Measured on every widget and Live Activity picture at scale 3: unfiltered rows at libdeflate's
// level 4 make files 2 % smaller than the drawing library's own writer (adaptive filtering, zlib
// level 6) for under a fifth of its work, and a quarter less work than zlib at level 4. Level 1
// grows some files by more than a tenth.
constexpr int kLevel = 4;
// PNG's one row filter type byte for "none".
constexpr png_byte kNoFilter = 0;

std::array<png_byte, 4> bigEndian(std::uint32_t value) {
  return {static_cast<png_byte>(value >> 24), static_cast<png_byte>(value >> 16),
          static_cast<png_byte>(value >> 8), static_cast<png_byte>(value)};
}

// Writes one chunk: length, type, data, and the CRC of type and data.
Status putChunk(AsideFile& out, std::string_view type, const png_byte* data, size_t size) {
  const auto length = bigEndian(static_cast<std::uint32_t>(size));
  std::uint32_t crc = libdeflate_crc32(0, type.data(), type.size());
  if (size > 0) crc = libdeflate_crc32(crc, data, size);
  const auto check = bigEndian(crc);
  const auto* typeBytes = reinterpret_cast<const png_byte*>(type.data());
  for (const std::span<const png_byte> part :
       {std::span<const png_byte>(length), std::span<const png_byte>(typeBytes, type.size()),
        std::span<const png_byte>(data, size), std::span<const png_byte>(check)}) {
    if (Status written = out.write(part); !written) return written;
  }
  return {};
}

// Whether every pixel has alpha 255: the pixels ANDed together four at a time, a block at a
// time, so an opaque canvas costs a fraction of an instruction a pixel and a translucent one
// stops at the first block that shows it.
bool allOpaque(const std::uint32_t* pixels, size_t count) {
  using Lanes = std::uint32_t __attribute__((vector_size(16)));
  constexpr size_t kBlock = 256;  // pixels, a multiple of the lanes
  size_t at = 0;
  for (; at + kBlock <= count; at += kBlock) {
    Lanes all = ~Lanes{};
    for (size_t i = 0; i < kBlock; i += 4) {
      Lanes four;
      std::memcpy(&four, pixels + at + i, sizeof four);
      all &= four;
    }
    if (((all[0] & all[1] & all[2] & all[3]) >> 24) != 0xFF) return false;
  }
  std::uint32_t all = 0xFFFFFFFFu;
  for (; at < count; ++at) all &= pixels[at];
  return (all >> 24) == 0xFF;
}

// One row of opaque pixels as RGB bytes. Each pixel is read before its bytes are written, so
// `out` may trail `in` in the same memory.
void straightenOpaqueRow(const std::uint32_t* in, int width, png_byte* out) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t p = in[x];
    *out++ = static_cast<png_byte>(p >> 16);
    *out++ = static_cast<png_byte>(p >> 8);
    *out++ = static_cast<png_byte>(p);
  }
}

#if defined(__x86_64__)
// The same four pixels (12 bytes) at a time with one byte shuffle, on processors that have it
// (SSSE3: all but the oldest). Each group is read whole before its bytes are written, and no byte
// past them is.
__attribute__((target("ssse3"))) void straightenOpaqueRowShuffled(const std::uint32_t* in,
                                                                  int width, png_byte* out) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i rgb =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), order);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), rgb);
    const std::uint32_t high =
        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(rgb, 8)));
    std::memcpy(out + 8, &high, sizeof high);
    out += 12;
  }
  straightenOpaqueRow(in + x, width - x, out);
}
#endif

void straightenOpaque(const std::uint32_t* in, int width, png_byte* out) {
#if defined(__x86_64__)
  static const bool shuffles = __builtin_cpu_supports("ssse3");
  if (shuffles) {
    straightenOpaqueRowShuffled(in, width, out);
    return;
  }
#endif
  straightenOpaqueRow(in, width, out);
}

// One row as RGBA (or RGB when `opaque`) bytes, not premultiplied. The rounding is the drawing
// library's own PNG writer's, so both files read back to the same pixels; a colour component
// above its alpha (not valid premultiplied data) wraps as it does there.
void straighten(const std::uint32_t* in, int width, bool opaque, png_byte* out) {
  if (opaque) {
    straightenOpaque(in, width, out);
    return;
  }
  for (int x = 0; x < width; ++x) {
    const std::uint32_t p = in[x];
    const unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (a == 255) {
      *out++ = static_cast<png_byte>(r);
      *out++ = static_cast<png_byte>(g);
      *out++ = static_cast<png_byte>(b);
    } else if (a == 0) {
      *out++ = 0;
      *out++ = 0;
      *out++ = 0;
    } else {
      *out++ = static_cast<png_byte>((r * 255 + a / 2) / a);
      *out++ = static_cast<png_byte>((g * 255 + a / 2) / a);
      *out++ = static_cast<png_byte>((b * 255 + a / 2) / a);
    }
    *out++ = static_cast<png_byte>(a);
  }
}

// The PNG's image data, each row behind its filter type byte, into `rows` ((rowBytes + 1) x
// height bytes). `rows` may be the pixels' own memory when `opaque`: a row of RGB and its type byte
// is never longer than the row of pixels it comes from, so every byte is written after the pixel
// it overwrites was read (each type byte after its row, where the row before it was).
void fillRows(const std::uint32_t* pixels, int width, int height, bool opaque, png_byte* rows) {
  const size_t rowBytes = static_cast<size_t>(width) * (opaque ? 3 : 4);
  for (int y = 0; y < height; ++y) {
    png_byte* row = rows + (rowBytes + 1) * y;
    straighten(pixels + static_cast<size_t>(y) * width, width, opaque, row + 1);
    row[0] = kNoFilter;
  }
}

// The checks and the file around the image data. An opaque picture's rows go to `rowsInPlace`
// when given (the pixels' own memory), any other picture's to a buffer of their own.
Status write(const std::uint32_t* pixels, size_t count, int width, int height,
             png_byte* rowsInPlace, const std::filesystem::path& out) {
  const std::string failed = "cannot write " + out.string() + ": ";
  // PNG's limit is 2^31 - 1 a side; pictures here stay far below it.
  constexpr int kMaxSide = 1 << 20;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      count != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return Error{failed + "the picture has no pixels or a wrong pixel count"};
  }
  // An opaque picture is written without alpha, a quarter fewer bytes to compress.
  const bool opaque = allOpaque(pixels, count);

  // The image data. Buffers are left uninitialised: every byte of the rows is written, and the
  // pages of the compressed stream's bound that the stream does not reach are never touched.
  const size_t rowBytes = static_cast<size_t>(width) * (opaque ? 3 : 4);
  const size_t dataBytes = (rowBytes + 1) * height;
  std::unique_ptr<png_byte[]> ownRows;
  png_byte* rows = opaque ? rowsInPlace : nullptr;
  if (rows == nullptr) {
    ownRows.reset(new png_byte[dataBytes]);
    rows = ownRows.get();
  }
  fillRows(pixels, width, height, opaque, rows);
  const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(kLevel), &libdeflate_free_compressor);
  if (!compressor) return Error{failed + "out of memory"};
  const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), dataBytes);
  const std::unique_ptr<png_byte[]> stream(new png_byte[bound]);
  const size_t streamBytes =
      libdeflate_zlib_compress(compressor.get(), rows, dataBytes, stream.get(), bound);
  if (streamBytes == 0) return Error{failed + "the picture could not be compressed"};
  ownRows.reset();
  const std::span<const png_byte> compressed(stream.get(), streamBytes);

  // Written aside and renamed into place: readers never see part of a picture, a failure leaves
  // nothing behind, and a link planted at `out` is replaced, never written through.
  AsideFile file(out, drawingHost().fileSystem());
  if (!file.creation()) return Error{failed + file.creation().error()};
  static constexpr png_byte kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Status written = file.write(kSignature);
  std::array<png_byte, 13> header{};
  std::ranges::copy(bigEndian(static_cast<std::uint32_t>(width)), header.begin());
  std::ranges::copy(bigEndian(static_cast<std::uint32_t>(height)), header.begin() + 4);
  // 8 bits a channel, RGB (2) or RGBA (6); deflate, the one filter method, no interlace.
  header[8] = 8;
  header[9] = opaque ? 2 : 6;
  if (written) written = putChunk(file, "IHDR", header.data(), header.size());
  // White, the background viewers show under transparency.
  static constexpr png_byte kWhite[] = {0, 255, 0, 255, 0, 255};
  if (written) written = putChunk(file, "bKGD", kWhite, sizeof kWhite);
  // The stream in IDAT chunks of at most 1 MiB, as readers expect reasonably sized chunks.
  constexpr size_t kChunk = 1 << 20;
  for (size_t at = 0; written && at < compressed.size(); at += kChunk) {
    written =
        putChunk(file, "IDAT", compressed.data() + at, std::min(kChunk, compressed.size() - at));
  }
  if (written) written = putChunk(file, "IEND", nullptr, 0);
  if (written) written = file.commit();
  if (!written) return Error{failed + written.error()};
  return {};
}

}  // namespace

Status writePNG(const RenderedImage& image, const std::filesystem::path& out) {
  const Bitmap& b = image.bitmap;
  return write(b.pixels.data(), b.pixels.size(), b.width, b.height, nullptr, out);
}

Status writePNG(std::uint32_t* pixels, PixelSize size, const std::filesystem::path& out) {
  const size_t count = size.width > 0 && size.height > 0
                           ? static_cast<size_t>(size.width) * static_cast<size_t>(size.height)
                           : 0;
  return write(pixels, count, size.width, size.height, reinterpret_cast<png_byte*>(pixels), out);
}

}  // namespace platform::ui
