#include "platform/ui/render/ImageDecoder.h"

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/foundation/FileContents.h"

namespace platform::ui {
namespace {

constexpr int kMaxSide = 16384;
constexpr long long kMaxPixels = 64LL * 1024 * 1024;
// A picture file this large could not be decoded within kMaxPixels anyway.
constexpr size_t kMaxPictureFileBytes = 256 * 1024 * 1024;

bool acceptableSize(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         width * height <= kMaxPixels;
}

std::uint32_t premultiplied(unsigned r, unsigned g, unsigned b, unsigned a) {
  auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

// RGBA bytes, 4 a pixel, not premultiplied.
std::shared_ptr<const Bitmap> fromRGBA(const std::uint8_t* rgba, int width, int height,
                                       double scale) {
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->width = width;
  bitmap->height = height;
  bitmap->scale = scale > 0 ? scale : 1;
  bitmap->pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < bitmap->pixels.size(); ++i) {
    const std::uint8_t* p = rgba + i * 4;
    bitmap->pixels[i] = premultiplied(p[0], p[1], p[2], p[3]);
  }
  return bitmap;
}

Expected<std::shared_ptr<const Bitmap>> decodePNG(std::span<const std::uint8_t> bytes,
                                                  double scale) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    return Error{std::string("PNG: ") + image.message};
  }
  if (!acceptableSize(image.width, image.height)) {
    png_image_free(&image);
    return Error{"PNG: picture too large"};
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return Error{"PNG: " + message};
  }
  return fromRGBA(rgba.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                  scale);
}

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jpegFail(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

Expected<std::shared_ptr<const Bitmap>> decodeJPEG(std::span<const std::uint8_t> bytes,
                                                   double scale) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegFail;
  error.manager.emit_message = jpegQuiet;
  std::vector<std::uint8_t> rgba;  // before setjmp: no destructor skipped by the jump
  int width = 0, height = 0;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return Error{std::string("JPEG: ") + error.message};
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  if (!acceptableSize(width, height)) {
    jpeg_destroy_decompress(&info);
    return Error{"JPEG: picture too large"};
  }
  rgba.resize(static_cast<size_t>(width) * height * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgba.data() + static_cast<size_t>(info.output_scanline) * width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return fromRGBA(rgba.data(), width, height, scale);
}

Expected<std::shared_ptr<const Bitmap>> decodeWebP(std::span<const std::uint8_t> bytes,
                                                   double scale) {
  int width = 0, height = 0;
  if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) return Error{"WebP: corrupt data"};
  if (!acceptableSize(width, height)) return Error{"WebP: picture too large"};
  std::uint8_t* rgba = WebPDecodeRGBA(bytes.data(), bytes.size(), &width, &height);
  if (!rgba) return Error{"WebP: corrupt data"};
  auto bitmap = fromRGBA(rgba, width, height, scale);
  WebPFree(rgba);
  return bitmap;
}

}  // namespace

Expected<std::shared_ptr<const Bitmap>> decodeImage(std::span<const std::uint8_t> bytes,
                                                    double scale) {
  auto starts = [&](std::initializer_list<std::uint8_t> signature, size_t at = 0) {
    if (bytes.size() < at + signature.size()) return false;
    return std::equal(signature.begin(), signature.end(), bytes.begin() + at);
  };
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return decodePNG(bytes, scale);
  if (starts({0xFF, 0xD8, 0xFF})) return decodeJPEG(bytes, scale);
  if (starts({'R', 'I', 'F', 'F'}) && starts({'W', 'E', 'B', 'P'}, 8))
    return decodeWebP(bytes, scale);
  return Error{"not a PNG, JPEG or WebP picture"};
}

Expected<std::shared_ptr<const Bitmap>> decodeImageFile(const std::filesystem::path& file,
                                                        double scale) {
  const FileContents contents = readFile(file, kMaxPictureFileBytes);
  if (contents.failure == FileContents::Failure::tooLarge)
    return Error{"cannot read " + file.string() + ": larger than " +
                 std::to_string(kMaxPictureFileBytes) + " bytes"};
  if (!contents.ok()) return Error{"cannot read " + file.string()};
  return decodeImage(
      {reinterpret_cast<const std::uint8_t*>(contents.bytes.data()), contents.bytes.size()}, scale);
}

}  // namespace platform::ui
