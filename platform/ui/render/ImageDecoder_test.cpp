#include "platform/ui/render/ImageDecoder.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kRed[4] = {255, 0, 0, 255};
constexpr std::uint8_t kBlue[4] = {0, 0, 255, 255};

// Left half red, right half blue, opaque.
Bytes halvesRow(int width) {
  Bytes row(static_cast<size_t>(width) * 4);
  for (int x = 0; x < width; ++x) std::copy_n(x < width / 2 ? kRed : kBlue, 4, &row[x * 4]);
  return row;
}

void appendBytes(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// A width x height RGBA PNG of halvesRow rows; with headerOnly, the header and an empty data
// chunk (enough for a decoder to see the size, not to decode).
Bytes pngBytes(int width, int height, bool interlaced = false, bool headerOnly = false) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, &appendBytes, nullptr);
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (headerOnly) {
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), nullptr, 0);
  } else {
    const Bytes row = halvesRow(width);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
      for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes jpegBytes(int width, int height, bool progressive = false) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 4;
  info.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  Bytes row = halvesRow(width);
  while (info.next_scanline < info.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  Bytes bytes(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

Bytes webpBytes(int width, int height) {
  Bytes rgba;
  const Bytes row = halvesRow(width);
  for (int y = 0; y < height; ++y) rgba.insert(rgba.end(), row.begin(), row.end());
  std::uint8_t* out = nullptr;
  const size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
  Bytes bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

Bytes prefix(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

int channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// A picture is decoded at the smallest whole reduction that still covers the size it is drawn
// at, never at its full size, and keeps its size in points.
TEST(ImageDecoderTest, LargePictureDrawnSmallDecodesIntoASmallBuffer) {
  const struct {
    std::string name;
    Bytes bytes;
    int sourceWidth;
    double scale;
    PixelSize drawn;
    int width, height;
  } cases[] = {
      {"png 8000x8000 drawn 100x100", pngBytes(8000, 8000), 8000, 3, {100, 100}, 100, 100},
      {"png drawn larger than it is", pngBytes(300, 200), 300, 1, {1000, 1000}, 300, 200},
      {"png reduced to cover both sides", pngBytes(300, 200), 300, 1, {50, 50}, 75, 50},
      {"png with no drawn size, capped", pngBytes(4096, 2048), 4096, 1, {}, 2048, 1024},
      {"interlaced png", pngBytes(64, 64, true), 64, 2, {16, 16}, 16, 16},
      {"jpeg: by 8 in the decoder, then by 2", jpegBytes(2048, 1024), 2048, 1, {100, 50}, 128, 64},
      {"progressive jpeg", jpegBytes(512, 256, true), 512, 1, {128, 64}, 128, 64},
      {"webp scaled in the decoder", webpBytes(1600, 800), 1600, 2, {100, 50}, 100, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = decodeImage(c.bytes, c.scale, c.drawn);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    const Bitmap& bitmap = **decoded;
    EXPECT_EQ(bitmap.width, c.width);
    EXPECT_EQ(bitmap.height, c.height);
    ASSERT_EQ(bitmap.pixels.size(), static_cast<size_t>(c.width) * c.height);
    EXPECT_NEAR(bitmap.pointSize().width, c.sourceWidth / c.scale, 1e-6);
    // The halves survive the reduction: red at the left edge, blue at the right.
    const std::uint32_t left = bitmap.pixels[0], right = bitmap.pixels[bitmap.width - 1];
    EXPECT_EQ(channel(left, 24), 255);
    EXPECT_GT(channel(left, 16), 240);
    EXPECT_LT(channel(left, 0), 15);
    EXPECT_GT(channel(right, 0), 240);
    EXPECT_LT(channel(right, 16), 15);
  }
}

TEST(ImageDecoderTest, BoxAverageOfPremultipliedPixels) {
  // 2x2, red and blue columns: reduced by 2 into one half-red half-blue pixel.
  const auto decoded = decodeImage(pngBytes(2, 2), 1, {1, 1});
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  ASSERT_EQ((*decoded)->pixels.size(), 1u);
  EXPECT_EQ((*decoded)->pixels[0], 0xFF800080u);
}

// Corrupt data met half way through a picture: an error, and nothing the decoder held is lost
// (the leak checker of the test build sees to that).
TEST(ImageDecoderTest, CorruptDataHalfWayIsAnErrorAndLeaksNothing) {
  const struct {
    std::string name;
    Bytes bytes;
  } cases[] = {
      {"png", pngBytes(64, 64)},
      {"interlaced png, held whole", pngBytes(64, 64, true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes damaged = c.bytes;
    // Past the headers, into the compressed data.
    for (size_t i = damaged.size() / 2; i < damaged.size() - 12; ++i) damaged[i] ^= 0x5A;
    for (const PixelSize drawn : {PixelSize{}, PixelSize{16, 16}}) {
      const auto decoded = decodeImage(damaged, 1, drawn);
      ASSERT_FALSE(decoded.ok());
      EXPECT_FALSE(decoded.error().empty());
    }
  }
}

TEST(ImageDecoderTest, PicturesPastTheLimitsAreRefused) {
  const struct {
    std::string name;
    Bytes bytes;
  } cases[] = {
      {"png wider than the side limit", pngBytes(kMaxPictureSide + 1, 1, false, true)},
      {"png past the pixel limit", pngBytes(8193, 8193, false, true)},
      {"interlaced png held whole past the decoded cap", pngBytes(2049, 2049, true, true)},
      {"jpeg wider than the side limit", jpegBytes(kMaxPictureSide + 1, 1)},
      {"progressive jpeg past the decoded cap", jpegBytes(2049, 2049, true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = decodeImage(c.bytes, 1, {28, 28});
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().find("too large"), std::string::npos) << decoded.error();
    const auto header = readImageSize(c.bytes);
    ASSERT_FALSE(header.ok());
    EXPECT_NE(header.error().find("too large"), std::string::npos) << header.error();
  }
}

// The decoders' own header reads, without the pixels; what they refuse, decoding refuses too.
TEST(ImageDecoderTest, HeaderReadsGiveThePixelSize) {
  const struct {
    std::string name;
    Bytes bytes;
    std::optional<std::pair<int, int>> size;
  } cases[] = {
      {"png", pngBytes(48, 32), {{48, 32}}},
      {"png header and an empty data chunk", pngBytes(48, 32, false, true), {{48, 32}}},
      {"interlaced png", pngBytes(5, 7, true), {{5, 7}}},
      {"jpeg", jpegBytes(60, 30), {{60, 30}}},
      {"webp", webpBytes(64, 32), {{64, 32}}},
      {"png cut inside its header", prefix(pngBytes(48, 32), 20), std::nullopt},
      {"png of width 0",
       [] {
         Bytes b = pngBytes(1, 1, false, true);
         std::fill_n(b.begin() + 16, 4, 0);
         return b;
       }(),
       std::nullopt},
      {"jpeg cut before its frame", prefix(jpegBytes(60, 30), 8), std::nullopt},
      {"webp cut in its header", prefix(webpBytes(64, 32), 16), std::nullopt},
      {"another format", {'G', 'I', 'F', '8', '9', 'a'}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto size = readImageSize(c.bytes);
    ASSERT_EQ(size.ok(), c.size.has_value()) << (size.ok() ? "" : size.error());
    if (!c.size) {
      EXPECT_FALSE(decodeImage(c.bytes).ok());
      continue;
    }
    EXPECT_EQ(size->width, c.size->first);
    EXPECT_EQ(size->height, c.size->second);
  }
}

}  // namespace
}  // namespace platform::ui
