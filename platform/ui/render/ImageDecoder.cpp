#include "platform/ui/render/ImageDecoder.h"

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/FileContents.h"

namespace platform::ui {
namespace {

bool acceptableSize(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

int ceilDiv(long long a, long long b) { return static_cast<int>((a + b - 1) / b); }

// The whole factor a width x height picture is reduced by: the largest that still covers the
// drawn size, raised until the result fits kMaxDecodedPixels.
int reductionFor(int width, int height, PixelSize drawn) {
  int factor = 1;
  if (drawn.width > 0 && drawn.height > 0)
    factor = std::max(1, std::min(width / drawn.width, height / drawn.height));
  while (static_cast<long long>(ceilDiv(width, factor)) * ceilDiv(height, factor) >
         kMaxDecodedPixels)
    ++factor;
  return factor;
}

// Takes a picture's rows in order (RGBA, 8 bits a channel, not premultiplied) and keeps only the
// reduced picture: each output pixel is the mean of its factor x factor block of premultiplied
// source pixels (blocks at the right and bottom edges may be smaller). Factor 1 is a plain
// conversion.
class Reducer {
 public:
  Reducer(int width, int height, int factor, double scale)
      : width_(width), height_(height), factor_(factor), bitmap_(std::make_shared<Bitmap>()) {
    bitmap_->width = ceilDiv(width, factor);
    bitmap_->height = ceilDiv(height, factor);
    if (!(scale > 0)) scale = 1;
    bitmap_->scale = factor == 1 ? scale : scale * bitmap_->width / width;
    bitmap_->pixels.resize(static_cast<size_t>(bitmap_->width) * bitmap_->height);
    if (factor > 1) sums_.assign(static_cast<size_t>(bitmap_->width) * 4, 0);
  }

  void addRow(const std::uint8_t* rgba) {
    if (factor_ == 1) {
      // Nothing to average: each pixel premultiplied as it comes, without the sums.
      for (int x = 0; x < width_; ++x) {
        const std::uint8_t* p = rgba + static_cast<size_t>(x) * 4;
        const unsigned a = p[3];
        auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
        bitmap_->pixels[next_++] = a << 24 | mul(p[0]) << 16 | mul(p[1]) << 8 | mul(p[2]);
      }
      ++rowsSeen_;
      return;
    }
    for (int x = 0; x < width_; ++x) {
      const std::uint8_t* p = rgba + static_cast<size_t>(x) * 4;
      const unsigned a = p[3];
      auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
      std::uint64_t* s = &sums_[static_cast<size_t>(x / factor_) * 4];
      s[0] += a;
      s[1] += mul(p[0]);
      s[2] += mul(p[1]);
      s[3] += mul(p[2]);
    }
    ++rowsInBlock_;
    if (++rowsSeen_ == height_ || rowsInBlock_ == factor_) flush();
  }

  // Precondition: every row was added.
  std::shared_ptr<const Bitmap> finish() { return std::move(bitmap_); }

 private:
  void flush() {
    for (int ox = 0; ox < bitmap_->width; ++ox) {
      const std::uint64_t count =
          static_cast<std::uint64_t>(std::min(factor_, width_ - ox * factor_)) * rowsInBlock_;
      std::uint64_t* s = &sums_[static_cast<size_t>(ox) * 4];
      auto mean = [count](std::uint64_t sum) {
        return static_cast<std::uint32_t>((sum + count / 2) / count);
      };
      bitmap_->pixels[next_++] =
          (mean(s[0]) << 24) | (mean(s[1]) << 16) | (mean(s[2]) << 8) | mean(s[3]);
    }
    std::fill(sums_.begin(), sums_.end(), 0);
    rowsInBlock_ = 0;
  }

  int width_, height_, factor_;
  int rowsInBlock_ = 0, rowsSeen_ = 0;
  size_t next_ = 0;                  // the next pixel written
  std::vector<std::uint64_t> sums_;  // per output column: alpha, red, green, blue
  std::shared_ptr<Bitmap> bitmap_;
};

// --- PNG ----------------------------------------------------------------------------------------

// What the decoder's callbacks and the code after a jump share; reached through one pointer that
// never changes after setjmp. Everything that owns memory lives here: a jump out of the decoder
// skips the destructors of whatever the decoding code declares after setjmp.
struct PngState {
  std::span<const std::uint8_t> bytes;
  size_t at = 0;
  std::string message;
  std::vector<std::uint8_t> pixels;
  std::vector<png_bytep> rows;
  std::optional<Reducer> reducer;
};

void pngRead(png_structp png, png_bytep out, size_t count) {
  auto* state = static_cast<PngState*>(png_get_io_ptr(png));
  if (state->bytes.size() - state->at < count) png_error(png, "truncated data");
  std::memcpy(out, state->bytes.data() + state->at, count);
  state->at += count;
}

void pngFail(png_structp png, png_const_charp message) {
  static_cast<PngState*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

void pngQuiet(png_structp, png_const_charp) {}

// Runs `read(png, info, state)` on a libpng reader that has read the header of `bytes`; a libpng
// error anywhere on the way ends it with "PNG: <message>". A libpng error jumps out of `read`
// past its destructors: whatever it allocates lives in the state.
template <typename T, typename Read>
Expected<T> withPNGReader(std::span<const std::uint8_t> bytes, Read&& read) {
  const auto state = std::make_unique<PngState>();
  state->bytes = bytes;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state.get(), &pngFail, &pngQuiet);
  if (!png) return Error{"PNG: out of memory"};
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Error{"PNG: " + (state->message.empty() ? "out of memory" : state->message)};
  }
  png_set_read_fn(png, state.get(), &pngRead);
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);  // the size check is ours
  png_read_info(png, info);
  Expected<T> result = read(png, info, *state);
  png_destroy_read_struct(&png, &info, nullptr);
  return result;
}

Expected<PixelSize> readPNGSize(std::span<const std::uint8_t> bytes) {
  return withPNGReader<PixelSize>(bytes, [](png_structp png, png_infop info, PngState&) {
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (!acceptableSize(width, height) ||
        (interlaced && static_cast<long long>(width) * height > kMaxDecodedPixels))
      png_error(png, "picture too large");
    return PixelSize{static_cast<int>(width), static_cast<int>(height)};
  });
}

Expected<std::shared_ptr<const Bitmap>> decodePNG(std::span<const std::uint8_t> bytes, double scale,
                                                  PixelSize drawn) {
  return withPNGReader<std::shared_ptr<const Bitmap>>(
      bytes, [&](png_structp png, png_infop info, PngState& state) {
        const png_uint_32 width = png_get_image_width(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        if (!acceptableSize(width, height)) png_error(png, "picture too large");
        // Every colour type and depth to RGBA, 8 bits a channel.
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
          png_error(png, "unsupported pixel layout");
        const int w = static_cast<int>(width), h = static_cast<int>(height);
        state.reducer.emplace(w, h, reductionFor(w, h, drawn), scale);
        if (passes > 1) {
          // Interlaced rows arrive spread over several passes: the picture is held whole.
          if (static_cast<long long>(w) * h > kMaxDecodedPixels)
            png_error(png, "interlaced picture too large");
          state.pixels.resize(static_cast<size_t>(w) * h * 4);
          state.rows.resize(static_cast<size_t>(h));
          for (int y = 0; y < h; ++y)
            state.rows[y] = state.pixels.data() + static_cast<size_t>(y) * w * 4;
          png_read_image(png, state.rows.data());
          for (png_bytep row : state.rows) state.reducer->addRow(row);
        } else {
          state.pixels.resize(static_cast<size_t>(w) * 4);
          for (int y = 0; y < h; ++y) {
            png_read_row(png, state.pixels.data(), nullptr);
            state.reducer->addRow(state.pixels.data());
          }
        }
        return state.reducer->finish();
      });
}

// --- JPEG ---------------------------------------------------------------------------------------

struct JpegError {
  jpeg_error_mgr manager;  // first: the decoder hands it back as the whole
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

struct JpegState {
  JpegError error;
  std::vector<std::uint8_t> row;
  std::optional<Reducer> reducer;
};

void jpegFail(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

Expected<std::shared_ptr<const Bitmap>> decodeJPEG(std::span<const std::uint8_t> bytes,
                                                   double scale, PixelSize drawn) {
  const auto state = std::make_unique<JpegState>();
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&state->error.manager);
  state->error.manager.error_exit = jpegFail;
  state->error.manager.emit_message = jpegQuiet;
  if (setjmp(state->error.jump)) {
    jpeg_destroy_decompress(&info);
    return Error{std::string("JPEG: ") + state->error.message};
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  const long long width = info.image_width, height = info.image_height;
  if (!acceptableSize(width, height)) {
    jpeg_destroy_decompress(&info);
    return Error{"JPEG: picture too large"};
  }
  if (info.progressive_mode && width * height > kMaxDecodedPixels) {
    // A progressive picture's coefficients are held whole until its last scan.
    jpeg_destroy_decompress(&info);
    return Error{"JPEG: progressive picture too large"};
  }
  // The decoder reduces by 2, 4 or 8 on its own, at a fraction of the work; the rest is ours.
  const int factor = reductionFor(static_cast<int>(width), static_cast<int>(height), drawn);
  info.scale_num = 1;
  info.scale_denom = factor >= 8 ? 8 : factor >= 4 ? 4 : factor >= 2 ? 2 : 1;
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
  const double decodedScale =
      info.scale_denom == 1 ? scale : (scale > 0 ? scale : 1) * w / static_cast<double>(width);
  state->reducer.emplace(w, h, reductionFor(w, h, drawn), decodedScale);
  state->row.resize(static_cast<size_t>(w) * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = state->row.data();
    jpeg_read_scanlines(&info, &row, 1);
    state->reducer->addRow(state->row.data());
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return state->reducer->finish();
}

Expected<PixelSize> readJPEGSize(std::span<const std::uint8_t> bytes) {
  JpegError error;
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegFail;
  error.manager.emit_message = jpegQuiet;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return Error{std::string("JPEG: ") + error.message};
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  const long long width = info.image_width, height = info.image_height;
  const bool progressive = info.progressive_mode;
  jpeg_destroy_decompress(&info);
  if (!acceptableSize(width, height) || (progressive && width * height > kMaxDecodedPixels))
    return Error{"JPEG: picture too large"};
  return PixelSize{static_cast<int>(width), static_cast<int>(height)};
}

// --- WebP ---------------------------------------------------------------------------------------

Expected<std::shared_ptr<const Bitmap>> decodeWebP(std::span<const std::uint8_t> bytes,
                                                   double scale, PixelSize drawn) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return Error{"WebP: decoder version mismatch"};
  if (WebPGetFeatures(bytes.data(), bytes.size(), &config.input) != VP8_STATUS_OK)
    return Error{"WebP: corrupt data"};
  const int width = config.input.width, height = config.input.height;
  if (!acceptableSize(width, height)) return Error{"WebP: picture too large"};
  // The decoder scales while decoding, by any amount.
  const int factor = reductionFor(width, height, drawn);
  if (factor > 1) {
    config.options.use_scaling = 1;
    config.options.scaled_width = ceilDiv(width, factor);
    config.options.scaled_height = ceilDiv(height, factor);
  }
  config.output.colorspace = MODE_RGBA;
  if (WebPDecode(bytes.data(), bytes.size(), &config) != VP8_STATUS_OK) {
    WebPFreeDecBuffer(&config.output);
    return Error{"WebP: corrupt data"};
  }
  const WebPRGBABuffer& decoded = config.output.u.RGBA;
  const int w = config.output.width, h = config.output.height;
  Reducer reducer(w, h, 1, factor == 1 ? scale : (scale > 0 ? scale : 1) * w / width);
  for (int y = 0; y < h; ++y)
    reducer.addRow(decoded.rgba + static_cast<size_t>(y) * decoded.stride);
  WebPFreeDecBuffer(&config.output);
  return reducer.finish();
}

Expected<PixelSize> readWebPSize(std::span<const std::uint8_t> bytes) {
  int width = 0, height = 0;
  if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) return Error{"WebP: corrupt data"};
  if (!acceptableSize(width, height)) return Error{"WebP: picture too large"};
  return PixelSize{width, height};
}

enum class Kind { png, jpeg, webp, other };

// By signature.
Kind kindOf(std::span<const std::uint8_t> bytes) {
  auto starts = [&](std::initializer_list<std::uint8_t> signature, size_t at = 0) {
    if (bytes.size() < at + signature.size()) return false;
    return std::equal(signature.begin(), signature.end(), bytes.begin() + at);
  };
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return Kind::png;
  if (starts({0xFF, 0xD8, 0xFF})) return Kind::jpeg;
  if (starts({'R', 'I', 'F', 'F'}) && starts({'W', 'E', 'B', 'P'}, 8)) return Kind::webp;
  return Kind::other;
}

constexpr const char* kNotAPicture = "not a PNG, JPEG or WebP picture";

}  // namespace

Expected<std::shared_ptr<const Bitmap>> decodeImage(std::span<const std::uint8_t> bytes,
                                                    double scale, PixelSize drawn) {
  switch (kindOf(bytes)) {
    case Kind::png:
      return decodePNG(bytes, scale, drawn);
    case Kind::jpeg:
      return decodeJPEG(bytes, scale, drawn);
    case Kind::webp:
      return decodeWebP(bytes, scale, drawn);
    case Kind::other:
      break;
  }
  return Error{kNotAPicture};
}

Expected<PixelSize> readImageSize(std::span<const std::uint8_t> bytes) {
  switch (kindOf(bytes)) {
    case Kind::png:
      return readPNGSize(bytes);
    case Kind::jpeg:
      return readJPEGSize(bytes);
    case Kind::webp:
      return readWebPSize(bytes);
    case Kind::other:
      break;
  }
  return Error{kNotAPicture};
}

Expected<std::shared_ptr<const Bitmap>> decodeImageFile(const std::filesystem::path& file,
                                                        double scale, PixelSize drawn) {
  // A picture file this large could not be decoded within the pixel limits anyway.
  constexpr size_t kMaxPictureFileBytes = 256 * 1024 * 1024;
  const FileContents contents = readFile(file, kMaxPictureFileBytes);
  if (contents.failure == FileContents::Failure::tooLarge)
    return Error{"cannot read " + file.string() + ": larger than " +
                 std::to_string(kMaxPictureFileBytes) + " bytes"};
  if (!contents.ok()) return Error{"cannot read " + file.string()};
  return decodeImage(
      {reinterpret_cast<const std::uint8_t*>(contents.bytes.data()), contents.bytes.size()}, scale,
      drawn);
}

}  // namespace platform::ui
