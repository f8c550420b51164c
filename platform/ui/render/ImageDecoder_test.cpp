#include "platform/ui/render/ImageDecoder.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/TemporaryDirectory.h"
#include "platform/ui/render/Renderer.h"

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

// halvesRow rows without alpha, height of them.
Bytes halvesRowRGB(int width, int height) {
  Bytes rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgb.insert(rgb.end(), {x < width / 2 ? kRed[0] : kBlue[0], x < width / 2 ? kRed[1] : kBlue[1],
                             x < width / 2 ? kRed[2] : kBlue[2]});
  return rgb;
}

void appendBytes(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// A row of a picture whose every pixel differs from its neighbours, in colour and transparency.
Bytes variedRow(int width, int y) {
  Bytes row(static_cast<size_t>(width) * 4);
  for (int x = 0; x < width; ++x) {
    const std::uint8_t pixel[4] = {
        static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 5),
        static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(128 + ((x + 3 * y) & 127))};
    std::copy_n(pixel, 4, &row[static_cast<size_t>(x) * 4]);
  }
  return row;
}

// A width x height RGBA PNG of halvesRow rows, or of variedRow rows; with headerOnly, the header
// and an empty data chunk (enough for a decoder to see the size, not to decode).
Bytes pngBytes(int width, int height, bool interlaced = false, bool headerOnly = false,
               bool varied = false) {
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
    std::vector<Bytes> rows(varied ? height : 1, halvesRow(width));
    if (varied)
      for (int y = 0; y < height; ++y) rows[y] = variedRow(width, y);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
      for (int y = 0; y < height; ++y) png_write_row(png, rows[varied ? y : 0].data());
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

enum class Scans { one, progressive, perComponent };

Bytes jpegBytes(int width, int height, Scans scans = Scans::one) {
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
  // Sequential, luma and each chroma component in a scan of its own.
  static const jpeg_scan_info kScanPerComponent[3] = {
      {1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
  if (scans == Scans::progressive) jpeg_simple_progression(&info);
  if (scans == Scans::perComponent) {
    info.scan_info = kScanPerComponent;
    info.num_scans = 3;
  }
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

int scanCount(const Bytes& jpeg) {
  int count = 0;
  // Coded data stuffs a zero after every 0xFF, so each 0xFF 0xDA is a scan's header.
  for (size_t i = 0; i + 1 < jpeg.size(); ++i) count += jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA;
  return count;
}

// The progressive JPEG with `extra` more scans before its end, each refining the luma's DC by a
// bit (a decoder takes them, only warning of the odd progression).
Bytes withExtraScans(Bytes jpeg, int extra) {
  const std::uint8_t scan[] = {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 0, 0x10, 0, 0};
  jpeg.resize(jpeg.size() - 2);  // the end marker
  for (int i = 0; i < extra; ++i) jpeg.insert(jpeg.end(), std::begin(scan), std::end(scan));
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});
  return jpeg;
}

// The JPEG with the picture size its frame header states changed, the data left as it is: enough
// for the header read.
Bytes withJPEGSize(Bytes jpeg, int width, int height) {
  for (size_t at = 2; at + 9 < jpeg.size();) {
    const int marker = jpeg[at + 1];
    if (marker >= 0xC0 && marker <= 0xC2) {
      jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[at + 6] = static_cast<std::uint8_t>(height);
      jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[at + 8] = static_cast<std::uint8_t>(width);
      break;
    }
    at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
  }
  return jpeg;
}

enum class WebPKind { lossless, lossy, lossyWithAlpha };

Bytes webpBytes(int width, int height, WebPKind kind = WebPKind::lossless) {
  Bytes rgba;
  const Bytes row = halvesRow(width);
  for (int y = 0; y < height; ++y) rgba.insert(rgba.end(), row.begin(), row.end());
  if (kind == WebPKind::lossyWithAlpha)
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = static_cast<std::uint8_t>(i);
  std::uint8_t* out = nullptr;
  size_t size = 0;
  if (kind == WebPKind::lossless) {
    size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
  } else if (kind == WebPKind::lossy) {
    const Bytes rgb = halvesRowRGB(width, height);
    size = WebPEncodeRGB(rgb.data(), width, height, width * 3, 90, &out);
  } else {
    size = WebPEncodeRGBA(rgba.data(), width, height, width * 4, 90, &out);
  }
  Bytes bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

// The WebP with the picture size its headers state changed (the extended header's canvas and
// the lossy or lossless bitstream's own), the data left as it is: enough for the header read.
Bytes withWebPSize(Bytes webp, int width, int height) {
  auto put = [&](size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) webp[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  for (size_t at = 12; at + 8 <= webp.size();) {
    const std::string chunk(webp.begin() + at, webp.begin() + at + 4);
    const size_t size = webp[at + 4] | webp[at + 5] << 8 | webp[at + 6] << 16 | webp[at + 7] << 24;
    const size_t data = at + 8;
    if (chunk == "VP8X") {
      put(data + 4, width - 1, 3);
      put(data + 7, height - 1, 3);
    } else if (chunk == "VP8 ") {
      put(data + 6, width, 2);
      put(data + 8, height, 2);
    } else if (chunk == "VP8L") {
      const std::uint32_t bits = webp[data + 1] | webp[data + 2] << 8 | webp[data + 3] << 16 |
                                 static_cast<std::uint32_t>(webp[data + 4]) << 24;
      put(data + 1, (bits & 0xF0000000u) | (height - 1) << 14 | (width - 1), 4);
    }
    at = data + size + (size & 1);
  }
  return webp;
}

Bytes prefix(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

int channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// A picture is decoded at the smallest whole reduction that still covers the size it is drawn
// at, never at its full size, and keeps its own size in points exactly.
TEST(ImageDecoderTest, LargePictureDrawnSmallDecodesIntoASmallBuffer) {
  const struct {
    std::string name;
    Bytes bytes;
    int sourceWidth, sourceHeight;
    double scale;
    PixelSize drawn;
    int width, height;
  } cases[] = {
      {"png 8000x8000 drawn 100x100", pngBytes(8000, 8000), 8000, 8000, 3, {100, 100}, 100, 100},
      {"png drawn larger than it is", pngBytes(300, 200), 300, 200, 1, {1000, 1000}, 300, 200},
      {"png reduced to cover both sides", pngBytes(300, 200), 300, 200, 1, {50, 50}, 75, 50},
      {"png with no drawn size, capped", pngBytes(4096, 2048), 4096, 2048, 1, {}, 2048, 1024},
      {"png reduced, its sides rounded up", pngBytes(100, 75), 100, 75, 3, {33, 25}, 34, 25},
      {"interlaced png", pngBytes(64, 64, true), 64, 64, 2, {16, 16}, 16, 16},
      {"interlaced png, rounded up", pngBytes(100, 75, true), 100, 75, 1, {33, 25}, 34, 25},
      {"jpeg: by 8 in the decoder, then by 2",
       jpegBytes(2048, 1024),
       2048,
       1024,
       1,
       {100, 50},
       128,
       64},
      {"jpeg by 8 in the decoder, rounded up", jpegBytes(100, 75), 100, 75, 2, {12, 9}, 13, 10},
      {"progressive jpeg",
       jpegBytes(512, 256, Scans::progressive),
       512,
       256,
       1,
       {128, 64},
       128,
       64},
      {"webp scaled in the decoder", webpBytes(1600, 800), 1600, 800, 2, {100, 50}, 100, 50},
      {"webp scaled, rounded up", webpBytes(100, 75), 100, 75, 3, {33, 25}, 34, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = decodeImage(c.bytes, c.scale, c.drawn);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    const Bitmap& bitmap = **decoded;
    EXPECT_EQ(bitmap.width, c.width);
    EXPECT_EQ(bitmap.height, c.height);
    ASSERT_EQ(bitmap.pixels.size(), static_cast<size_t>(c.width) * c.height);
    EXPECT_DOUBLE_EQ(bitmap.pointSize().width, c.sourceWidth / c.scale);
    EXPECT_DOUBLE_EQ(bitmap.pointSize().height, c.sourceHeight / c.scale);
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

// Pictures phones show, past what a decoder could hold whole, decode within the bound: a
// progressive JPEG whose coefficients fit it, an interlaced PNG reduced pass by pass, a PNG
// wider than a drawing surface is tall. Each keeps its size in points and its header reads.
TEST(ImageDecoderTest, PicturesPhonesShowDecodeWithinTheBound) {
  const struct {
    std::string name;
    Bytes bytes;
    int sourceWidth, sourceHeight;
    int width, height;
  } cases[] = {
      {"progressive jpeg", jpegBytes(2049, 2048, Scans::progressive), 2049, 2048, 1025, 1024},
      {"interlaced png", pngBytes(2100, 2100, true), 2100, 2100, 1050, 1050},
      {"png 17000 wide", pngBytes(17000, 10), 17000, 10, 17000, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto header = readImageSize(c.bytes);
    ASSERT_TRUE(header.ok()) << header.error();
    EXPECT_EQ(header->width, c.sourceWidth);
    EXPECT_EQ(header->height, c.sourceHeight);
    const auto decoded = decodeImage(c.bytes, 2);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    const Bitmap& bitmap = **decoded;
    EXPECT_EQ(bitmap.width, c.width);
    EXPECT_EQ(bitmap.height, c.height);
    EXPECT_DOUBLE_EQ(bitmap.pointSize().width, c.sourceWidth / 2.0);
    EXPECT_DOUBLE_EQ(bitmap.pointSize().height, c.sourceHeight / 2.0);
    const std::uint32_t left = bitmap.pixels[0], right = bitmap.pixels.back();
    EXPECT_EQ(channel(left, 24), 255);
    EXPECT_GT(channel(left, 16), 240);
    EXPECT_GT(channel(right, 0), 240);
  }
}

// An interlaced PNG decodes to the picture stored row by row: its pixels in place at full size,
// and reduced the same means; only one too large to hold whole, reduced pass by pass, may differ
// by a level a channel (the passes round the means in turn).
TEST(ImageDecoderTest, InterlacedPictureDecodesAsTheRowByRowOne) {
  const int large = 2100;  // past what is held whole
  const std::pair<Bytes, Bytes> small{pngBytes(37, 29, false, false, true),
                                      pngBytes(37, 29, true, false, true)};
  const std::pair<Bytes, Bytes> tooLarge{pngBytes(large, large, false, false, true),
                                         pngBytes(large, large, true, false, true)};
  const struct {
    std::string name;
    const std::pair<Bytes, Bytes>* rowsAndPasses;
    PixelSize drawn;
    int tolerance;
  } cases[] = {
      {"at full size, each pixel in its place", &small, {}, 0},
      {"held whole, reduced", &small, {9, 9}, 0},
      {"too large to hold, reduced by 2", &tooLarge, {}, 1},
      {"too large to hold, reduced by 300", &tooLarge, {7, 7}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto expected = decodeImage(c.rowsAndPasses->first, 1, c.drawn);
    const auto decoded = decodeImage(c.rowsAndPasses->second, 1, c.drawn);
    ASSERT_TRUE(expected.ok()) << expected.error();
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    ASSERT_EQ((*decoded)->width, (*expected)->width);
    ASSERT_EQ((*decoded)->height, (*expected)->height);
    int furthest = 0;
    for (size_t i = 0; i < (*expected)->pixels.size(); ++i)
      for (const int shift : {0, 8, 16, 24})
        furthest = std::max(furthest, std::abs(channel((*decoded)->pixels[i], shift) -
                                               channel((*expected)->pixels[i], shift)));
    EXPECT_LE(furthest, c.tolerance);
  }
}

// Corrupt data met half way through a picture: an error, and nothing the decoder held is lost
// (the leak checker of the test build sees to that).
TEST(ImageDecoderTest, CorruptDataHalfWayIsAnErrorAndLeaksNothing) {
  const struct {
    std::string name;
    Bytes bytes;
  } cases[] = {
      {"png", pngBytes(64, 64)},
      // At full size pass by pass, reduced held whole.
      {"interlaced png", pngBytes(64, 64, true)},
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
  const Bytes progressive = jpegBytes(16, 16, Scans::progressive);
  const struct {
    std::string name;
    Bytes bytes;
  } cases[] = {
      {"png wider than the side limit", pngBytes(kMaxPictureSide + 1, 1, false, true)},
      {"png past the pixel limit", pngBytes(8193, 8193, false, true)},
      {"jpeg past the pixel limit", withJPEGSize(jpegBytes(16, 16), 65000, 1100)},
      // Held whole while decoding, past kMaxHeldBytes.
      {"progressive jpeg's coefficients", withJPEGSize(progressive, 4096, 4096)},
      {"coefficients of a jpeg of a scan a component",
       withJPEGSize(jpegBytes(16, 16, Scans::perComponent), 4096, 4096)},
      {"lossless webp's pixels", withWebPSize(webpBytes(16, 16), 4097, 1024)},
      {"lossy webp's transparency",
       withWebPSize(webpBytes(16, 16, WebPKind::lossyWithAlpha), 2048, 2048)},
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

// Each scan of a JPEG costs a pass over its picture whatever its bytes: past kMaxPictureScans the
// picture is refused, as any broken one.
TEST(ImageDecoderTest, JPEGOfTooManyScansIsRefused) {
  const Bytes progressive = jpegBytes(16, 16, Scans::progressive);
  const int own = scanCount(progressive);
  for (const int scans : {kMaxPictureScans, kMaxPictureScans + 1, 20 * kMaxPictureScans}) {
    SCOPED_TRACE(scans);
    const Bytes bytes = withExtraScans(progressive, scans - own);
    ASSERT_EQ(scanCount(bytes), scans);
    const auto decoded = decodeImage(bytes, 1, {});
    if (scans <= kMaxPictureScans) {
      EXPECT_TRUE(decoded.ok()) << decoded.error();
    } else {
      ASSERT_FALSE(decoded.ok());
      EXPECT_NE(decoded.error().find("scans"), std::string::npos) << decoded.error();
    }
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
      {"interlaced png, past what is held whole", pngBytes(4096, 4096, true, true), {{4096, 4096}}},
      {"png wider than a drawing surface", pngBytes(40000, 2, false, true), {{40000, 2}}},
      {"jpeg", jpegBytes(60, 30), {{60, 30}}},
      {"jpeg of one scan streams", withJPEGSize(jpegBytes(16, 16), 16000, 4000), {{16000, 4000}}},
      {"webp", webpBytes(64, 32), {{64, 32}}},
      {"lossy webp streams",
       withWebPSize(webpBytes(16, 16, WebPKind::lossy), 16383, 4000),
       {{16383, 4000}}},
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

TEST(ImageDecoderTest, DecodesEachFormatAndRejectsBadBytes) {
  ScopedTemporaryDirectory dir("ui-test");
  RenderedImage green;
  green.bitmap = {3, 2, 1, std::vector<std::uint32_t>(6, 0x80008000u)};  // half-transparent green
  ASSERT_TRUE(writePNG(green, dir.path() / "g.png").ok());
  std::ifstream in(dir.path() / "g.png", std::ios::binary);
  std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());

  const struct {
    std::string name;
    std::vector<std::uint8_t> bytes;
    int width;
    std::uint32_t firstPixel;
  } good[] = {
      {"png", png, 3, 0x80008000u},
      {"jpeg", jpegBytes(8, 8), 8, 0},
      {"webp", webpBytes(4, 4), 4, 0xFFFF0000u},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(c.name);
    auto decoded = decodeImage(c.bytes, 2);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ((*decoded)->width, c.width);
    EXPECT_EQ((*decoded)->pointSize().width, c.width / 2.0);
    if (c.firstPixel) {
      EXPECT_EQ((*decoded)->pixels[0], c.firstPixel);
    } else {
      EXPECT_GT(((*decoded)->pixels[0] >> 16) & 0xFF, 240u);  // JPEG: red, within its loss
    }
  }

  std::vector<std::uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
  std::vector<std::uint8_t> badJpeg = jpegBytes(8, 8);
  badJpeg.resize(40);
  const std::vector<std::uint8_t> bad[] = {{},
                                           {'G', 'I', 'F', '8'},
                                           truncated,
                                           badJpeg,
                                           {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}};
  for (const auto& bytes : bad) EXPECT_FALSE(decodeImage(bytes).ok()) << bytes.size();
}

}  // namespace
}  // namespace platform::ui
