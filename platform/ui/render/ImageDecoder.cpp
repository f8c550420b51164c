#include "platform/ui/render/ImageDecoder.h"

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/FileSystem.h"
#include "platform/ui/render/DrawingStack.h"

namespace platform::ui {
namespace {

bool acceptableSize(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

int ceilDiv(long long a, long long b) { return static_cast<int>((a + b - 1) / b); }

// The whole factor a width x height picture is reduced by: the largest that still covers the
// drawn size, raised until the result fits kMaxDecodedPixels and kMaxDecodedSide.
int reductionFor(int width, int height, PixelSize drawn) {
  int factor = 1;
  if (drawn.width > 0 && drawn.height > 0)
    factor = std::max(1, std::min(width / drawn.width, height / drawn.height));
  while (static_cast<long long>(ceilDiv(width, factor)) * ceilDiv(height, factor) >
             kMaxDecodedPixels ||
         ceilDiv(width, factor) > kMaxDecodedSide || ceilDiv(height, factor) > kMaxDecodedSide)
    ++factor;
  return factor;
}

// The bitmap a width x height picture at `scale` pixels a point is decoded into as
// decodedWidth x decodedHeight pixels: it keeps the picture's size in points.
std::shared_ptr<Bitmap> bitmapFor(int width, int height, int decodedWidth, int decodedHeight,
                                  double scale) {
  if (!(scale > 0)) scale = 1;
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->width = decodedWidth;
  bitmap->height = decodedHeight;
  bitmap->scale = decodedWidth == width ? scale : scale * decodedWidth / width;
  bitmap->points = {width / scale, height / scale};
  bitmap->pixels.resize(static_cast<size_t>(decodedWidth) * decodedHeight);
  return bitmap;
}

// c x a / 255 rounded, for c and a in 0...255: (c a + 127) / 255 without a division (the same
// value for every pair; a size-optimised build would otherwise divide).
constexpr unsigned mulDiv255(unsigned c, unsigned a) {
  const unsigned t = c * a + 128;
  return (t + (t >> 8)) >> 8;
}
constexpr bool mulDiv255IsExact() {
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned c = 0; c < 256; ++c)
      if (mulDiv255(c, a) != (c * a + 127) / 255) return false;
  return true;
}
static_assert(mulDiv255IsExact());

// An RGBA pixel (8 bits a channel, not premultiplied) as the bitmap holds it. Opaque and clear
// pixels, most of a picture, need no multiplying.
std::uint32_t premultiplied(const std::uint8_t* p) {
  const unsigned a = p[3];
  if (a == 255) return 0xFF000000u | unsigned{p[0]} << 16 | unsigned{p[1]} << 8 | p[2];
  if (a == 0) return 0;
  return a << 24 | mulDiv255(p[0], a) << 16 | mulDiv255(p[1], a) << 8 | mulDiv255(p[2], a);
}

// Adds an RGBA pixel, premultiplied, to the sums of its block: alpha, red, green, blue.
void addPremultiplied(std::uint64_t* sums, const std::uint8_t* p) {
  const unsigned a = p[3];
  auto mul = [a](unsigned c) { return mulDiv255(c, a); };
  sums[0] += a;
  sums[1] += mul(p[0]);
  sums[2] += mul(p[1]);
  sums[3] += mul(p[2]);
}

// Takes a picture's rows in order (RGBA, 8 bits a channel, not premultiplied) and keeps only the
// reduced picture, in a bitmap of ceil(width / factor) x ceil(height / factor) pixels: each output
// pixel is the mean of its factor x factor block of premultiplied source pixels (blocks at the
// right and bottom edges may be smaller). Factor 1 is a plain conversion.
class Reducer {
 public:
  Reducer(int width, int height, int factor, std::shared_ptr<Bitmap> bitmap)
      : width_(width), height_(height), factor_(factor), bitmap_(std::move(bitmap)) {
    if (factor > 1) sums_.assign(static_cast<size_t>(bitmap_->width) * 4, 0);
  }

  void addRow(const std::uint8_t* rgba) {
    if (factor_ == 1) {
      // Nothing to average: each pixel premultiplied as it comes, without the sums.
      for (int x = 0; x < width_; ++x)
        bitmap_->pixels[next_++] = premultiplied(rgba + static_cast<size_t>(x) * 4);
      ++rowsSeen_;
      return;
    }
    for (int x = 0; x < width_; ++x)
      addPremultiplied(&sums_[static_cast<size_t>(x / factor_) * 4],
                       rgba + static_cast<size_t>(x) * 4);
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

// An Adam7 pass: its first column and row, and the steps between its pixels.
struct Pass {
  int x0, y0, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// How many of start, start + step, start + 2 step... lie in [from, to).
int countIn(int from, int to, int start, int step) {
  auto before = [&](int limit) { return limit <= start ? 0 : (limit - start + step - 1) / step; };
  return std::max(0, before(to) - before(from));
}

// Takes an interlaced picture's passes as they come (each pass's rows of its own pixels, RGBA as
// Reducer takes them) and keeps only the reduced picture, nothing of the picture whole: each output
// pixel is the mean of the pixels of its block seen so far, brought up to date after each pass's
// rows of the block by their sum and count. Rounded after each pass, it ends within one level of
// the block's exact mean; at factor 1 it is exact.
class PassReducer {
 public:
  PassReducer(int width, int height, int factor, std::shared_ptr<Bitmap> bitmap)
      : width_(width), height_(height), factor_(factor), bitmap_(std::move(bitmap)) {
    sums_.assign(static_cast<size_t>(bitmap_->width) * 4, 0);
    for (int pass = 0; pass < 7; ++pass) {
      columns_[pass].resize(static_cast<size_t>(bitmap_->width));
      for (int ox = 0; ox < bitmap_->width; ++ox)
        columns_[pass][ox] = countIn(ox * factor, std::min(width, (ox + 1) * factor),
                                     kAdam7[pass].x0, kAdam7[pass].dx);
    }
  }

  // Row `row` of the picture, as pass `pass` holds it.
  void addRow(int pass, int row, const std::uint8_t* rgba) {
    if (pass != pass_ || row / factor_ != blockRow_) flush();
    pass_ = pass;
    blockRow_ = row / factor_;
    const Pass& p = kAdam7[pass];
    for (int x = p.x0, i = 0; x < width_; x += p.dx, ++i)
      addPremultiplied(&sums_[static_cast<size_t>(x / factor_) * 4],
                       rgba + static_cast<size_t>(i) * 4);
  }

  // Precondition: every pass was added.
  std::shared_ptr<const Bitmap> finish() {
    flush();
    return std::move(bitmap_);
  }

 private:
  // Brings the current block row up to date with the current pass's pixels in it.
  void flush() {
    if (blockRow_ < 0) return;
    const int top = blockRow_ * factor_, bottom = std::min(height_, top + factor_);
    int rows[7];
    for (int pass = 0; pass <= pass_; ++pass)
      rows[pass] = countIn(top, bottom, kAdam7[pass].y0, kAdam7[pass].dy);
    std::uint32_t* out = &bitmap_->pixels[static_cast<size_t>(blockRow_) * bitmap_->width];
    for (int ox = 0; ox < bitmap_->width; ++ox) {
      const std::uint64_t added = static_cast<std::uint64_t>(columns_[pass_][ox]) * rows[pass_];
      if (added == 0) continue;
      std::uint64_t before = 0;
      for (int pass = 0; pass < pass_; ++pass)
        before += static_cast<std::uint64_t>(columns_[pass][ox]) * rows[pass];
      const std::uint64_t count = before + added;
      std::uint64_t* s = &sums_[static_cast<size_t>(ox) * 4];
      auto mean = [&](std::uint64_t sum, int shift) {
        const std::uint64_t old = (out[ox] >> shift) & 0xFF;
        return static_cast<std::uint32_t>((old * before + sum + count / 2) / count) << shift;
      };
      out[ox] = mean(s[0], 24) | mean(s[1], 16) | mean(s[2], 8) | mean(s[3], 0);
    }
    std::fill(sums_.begin(), sums_.end(), 0);
    blockRow_ = -1;
  }

  int width_, height_, factor_;
  int pass_ = 0, blockRow_ = -1;     // the pass and output row the sums are of
  std::vector<std::uint64_t> sums_;  // per output column: alpha, red, green, blue
  std::vector<int> columns_[7];      // per pass and output column: its pixels in a block row
  std::shared_ptr<Bitmap> bitmap_;
};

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
  std::optional<PassReducer> passReducer;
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
    if (!acceptableSize(width, height)) png_error(png, "picture too large");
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
        const int w = static_cast<int>(width), h = static_cast<int>(height);
        const int factor = reductionFor(w, h, drawn);
        // Interlaced rows arrive spread over seven passes, each pixel once: the pixels go straight
        // to their place in the bitmap, or, reduced, to their blocks' means, pass by pass. A
        // picture small enough to hold whole is held and reduced as any other instead: its means
        // are exact.
        const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
        const bool heldWhole =
            interlaced && factor > 1 && static_cast<long long>(w) * h * 4 <= kMaxHeldBytes;
        // Every colour type and depth to RGBA, 8 bits a channel.
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        if (heldWhole) png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
          png_error(png, "unsupported pixel layout");
        auto bitmap = bitmapFor(w, h, ceilDiv(w, factor), ceilDiv(h, factor), scale);
        if (interlaced && !heldWhole) {
          state.passReducer.emplace(w, h, factor, std::move(bitmap));
          state.pixels.resize(static_cast<size_t>(w) * 4);
          // The reader hands each pass's rows of its own pixels, and skips empty passes.
          for (int pass = 0; pass < 7; ++pass) {
            const Pass& p = kAdam7[pass];
            if (p.x0 >= w || p.y0 >= h) continue;
            for (int y = p.y0; y < h; y += p.dy) {
              png_read_row(png, state.pixels.data(), nullptr);
              state.passReducer->addRow(pass, y, state.pixels.data());
            }
          }
          return state.passReducer->finish();
        }
        state.reducer.emplace(w, h, factor, std::move(bitmap));
        if (heldWhole) {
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
  jpeg_progress_mgr progress;
  std::vector<std::uint8_t> row;
  std::optional<Reducer> reducer;
};

void jpegFail(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

// Called as the decoder goes; each scan costs a pass over the picture whatever its bytes, so a
// picture past kMaxPictureScans ends there.
void jpegProgress(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMaxPictureScans) return;
  auto* error = reinterpret_cast<JpegError*>(info->err);
  std::snprintf(error->message, sizeof error->message, "more than %d scans", kMaxPictureScans);
  std::longjmp(error->jump, 1);
}

// The bytes a JPEG whose header is read holds whole until its last scan, as its decoder sizes them:
// a picture of several scans (progressive, or a scan a component) keeps every component's
// coefficients, its 8x8 blocks rounded up to its sampling factors; one of a single scan none.
long long heldJPEGBytes(j_decompress_ptr info) {
  if (!jpeg_has_multiple_scans(info)) return 0;
  auto roundUp = [](long long n, long long step) { return (n + step - 1) / step * step; };
  long long blocks = 0;
  for (int c = 0; c < info->num_components; ++c) {
    const jpeg_component_info& component = info->comp_info[c];
    blocks += roundUp(component.width_in_blocks, component.h_samp_factor) *
              roundUp(component.height_in_blocks, component.v_samp_factor);
  }
  return blocks * static_cast<long long>(sizeof(JBLOCK));
}

// Why a JPEG whose header is read is refused; null when it is not.
const char* jpegRefusal(j_decompress_ptr info) {
  if (!acceptableSize(info->image_width, info->image_height)) return "picture too large";
  if (heldJPEGBytes(info) > kMaxHeldBytes) return "picture of several scans too large";
  return nullptr;
}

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
  // The decoder's own bound on what it holds whole, past the header check below: as much again
  // for its rows and tables.
  info.mem->max_memory_to_use = 2 * kMaxHeldBytes;
  state->progress.progress_monitor = jpegProgress;
  info.progress = &state->progress;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  if (const char* refusal = jpegRefusal(&info)) {
    jpeg_destroy_decompress(&info);
    return Error{std::string("JPEG: ") + refusal};
  }
  const int width = static_cast<int>(info.image_width),
            height = static_cast<int>(info.image_height);
  // The decoder reduces by 2, 4 or 8 on its own, at a fraction of the work; the rest is ours.
  const int factor = reductionFor(width, height, drawn);
  info.scale_num = 1;
  info.scale_denom = factor >= 8 ? 8 : factor >= 4 ? 4 : factor >= 2 ? 2 : 1;
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
  const int rest = reductionFor(w, h, drawn);
  state->reducer.emplace(w, h, rest,
                         bitmapFor(width, height, ceilDiv(w, rest), ceilDiv(h, rest), scale));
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
  const char* refusal = jpegRefusal(&info);
  const PixelSize size{static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
  jpeg_destroy_decompress(&info);
  if (refusal) return Error{std::string("JPEG: ") + refusal};
  return size;
}

// --- WebP ---------------------------------------------------------------------------------------

// The features of a WebP's header, or why it is refused from them. Whatever the scaling, libwebp
// holds a lossless picture whole as ARGB, and a lossy one's transparency: its plane, and while
// decoding it (itself coded lossless) up to 4 bytes a pixel more. The rest of a lossy picture
// streams.
Expected<WebPBitstreamFeatures> webpFeatures(std::span<const std::uint8_t> bytes) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
    return Error{"WebP: corrupt data"};
  if (features.has_animation) return Error{"WebP: animated pictures are not supported"};
  if (!acceptableSize(features.width, features.height)) return Error{"WebP: picture too large"};
  const long long pixels = static_cast<long long>(features.width) * features.height;
  const bool lossy = features.format == 1;
  if (!lossy && pixels * 4 > kMaxHeldBytes) return Error{"WebP: lossless picture too large"};
  if (lossy && features.has_alpha && pixels * 5 > kMaxHeldBytes)
    return Error{"WebP: transparent picture too large"};
  return features;
}

Expected<std::shared_ptr<const Bitmap>> decodeWebP(std::span<const std::uint8_t> bytes,
                                                   double scale, PixelSize drawn) {
  const Expected<WebPBitstreamFeatures> features = webpFeatures(bytes);
  if (!features) return Error{features.error()};
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return Error{"WebP: decoder version mismatch"};
  const int width = features->width, height = features->height;
  // The decoder scales while decoding, by any amount.
  const int factor = reductionFor(width, height, drawn);
  const int w = ceilDiv(width, factor), h = ceilDiv(height, factor);
  if (factor > 1) {
    config.options.use_scaling = 1;
    config.options.scaled_width = w;
    config.options.scaled_height = h;
  }
  // Decoded straight into the bitmap's pixels, then premultiplied where they are.
  auto bitmap = bitmapFor(width, height, w, h, scale);
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(bitmap->pixels.data());
  config.output.u.RGBA.stride = w * 4;
  config.output.u.RGBA.size = bitmap->pixels.size() * 4;
  const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return Error{"WebP: corrupt data"};
  for (std::uint32_t& pixel : bitmap->pixels) {
    std::uint8_t rgba[4];
    std::memcpy(rgba, &pixel, 4);
    pixel = premultiplied(rgba);
  }
  return std::shared_ptr<const Bitmap>(std::move(bitmap));
}

Expected<PixelSize> readWebPSize(std::span<const std::uint8_t> bytes) {
  const Expected<WebPBitstreamFeatures> features = webpFeatures(bytes);
  if (!features) return Error{features.error()};
  return PixelSize{features->width, features->height};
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
  const Expected<std::string> contents =
      drawingHost().fileSystem().readFile(file, kMaxPictureFileBytes);
  if (!contents && contents.error() == largerThan(kMaxPictureFileBytes))
    return Error{"cannot read " + file.string() + ": " + contents.error()};
  if (!contents) return Error{"cannot read " + file.string()};
  return decodeImage({reinterpret_cast<const std::uint8_t*>(contents->data()), contents->size()},
                     scale, drawn);
}

}  // namespace platform::ui
