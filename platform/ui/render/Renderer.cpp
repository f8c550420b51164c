/*
 * Turns display lists into ARGB pixels with cairo, using pango for text and pixman for wide blurs,
 * and writes them as PNG files or hands them back as bitmaps. Both entry points check the canvas
 * size, then let playOnto wrap the pixel memory in a surface and run a Player over the commands.
 * The Player recurses into layers, masks and shadows, and gathers warnings about what a viewer
 * would miss. Vector pictures go through a process-wide cache guarded by its own mutex, while text
 * layout and the release of font pages share the font set's lock. The renderer works in points:
 * the canvas scale is set on the context before the first command.
 */
#include "platform/ui/render/Renderer.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/bundle/AssetCatalog.h"
#include "platform/foundation/CacheDirectory.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/render/FontSetImpl.h"
#include "platform/ui/render/FontTextMeasurer.h"
#include "platform/ui/render/ImageDecoder.h"
#include "platform/ui/render/RasterFileCache.h"
#include "platform/ui/render/SvgDrawer.h"

namespace platform::ui {
namespace {

using DL = DisplayList;

// Vector pictures drawn at a pixel size, kept for the process: a timeline draws the same pictures
// again and again, and some vector pictures (filters) take far longer to draw than to copy.
// Bounded: when the pixels kept would pass the budget, everything is dropped. What it does not
// hold comes from the raster file cache shared by all processes before it is drawn anew.
class RasterCache {
 public:
  // A function-local static, so the first caller builds it even when several threads arrive
  // together, and its destructor drops the cached references at process exit.
  static RasterCache& shared() {
    static RasterCache cache;
    return cache;
  }
  ~RasterCache() { clear(); }

  // A new reference to the picture of `file` at width x height pixels, drawn on first use; null
  // when the file cannot be read as a vector picture.
  cairo_surface_t* get(const std::filesystem::path& file, Size intrinsic, int width, int height) {
    // The pixel size is part of the key, so one file drawn at 40x40 and at 80x80 takes two
    // entries.
    const Key key{file.string(), width, height};
    // Held while drawing too: a second thread asking for the same picture waits here and then
    // finds it in the map instead of drawing it again.
    std::lock_guard lock(mutex_);
    if (auto it = surfaces_.find(key); it != surfaces_.end()) {
      // A null entry records an earlier failure, so an unreadable file is not tried again until
      // the cache is cleared. Otherwise the caller gets a reference of its own to release; clear()
      // gives up just the cache's reference, so a surface still in use outlives its entry.
      return it->second ? cairo_surface_reference(it->second) : nullptr;
    }
    cairo_surface_t* surface = draw(file, intrinsic, width, height);
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    // The check comes before the insert, so a picture larger than the whole budget is still kept.
    // For example, 2048 x 1024 pixels take 8 MiB: it empties the cache, is stored, and goes when
    // the next new picture arrives.
    if (bytes_ + bytes > kBudget) clear();
    surfaces_[key] = surface;
    bytes_ += bytes;
    return surface ? cairo_surface_reference(surface) : nullptr;
  }

 private:
  // In bytes, at four per pixel: one picture of 1024 x 1024 pixels fills it.
  static constexpr size_t kBudget = 4 * 1024 * 1024;
  struct Key {
    std::string file;
    int width, height;
    // Gives std::map its ordering and key equality: by file, then width, then height.
    auto operator<=>(const Key&) const = default;
  };

  // Reads the picture from the raster file cache or draws it there. The pixels are drawn from the
  // same bytes that name the cache file, so a file changing meanwhile cannot store one picture
  // under another's name.
  static cairo_surface_t* draw(const std::filesystem::path& file, Size intrinsic, int width,
                               int height) {
    // The buffer belongs to this function from here on, so both ways out after a successful read
    // must free it. The string_view made from it is valid just until then.
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) return nullptr;
    const std::string_view bytes(contents, length);
    std::filesystem::path cached;
    // The cache name is made from these bytes and the sizes. A picture that depends on anything
    // outside its bytes could change while keeping its name, so it skips the file cache: `cached`
    // stays empty and nothing is stored below.
    if (isSelfContainedSVG(bytes)) {
      if (auto folder = platform::cacheDirectory("rasters"); !folder.empty()) {
        cached = folder / rasterCacheName(bytes, intrinsic, width, height);
        // A null result is a miss and falls through to drawing, after which the same path is
        // written.
        if (cairo_surface_t* surface = loadRaster(cached, width, height)) {
          g_free(contents);
          return surface;
        }
      }
    }
    const SvgFunctions* svg = svgFunctions("drawn");
    cairo_surface_t* surface = svg ? svg->draw(bytes, file, intrinsic, width, height) : nullptr;
    g_free(contents);
    // A failed drawing is not stored. Pruning follows a store because that is when the folder has
    // grown, so plain hits cost no folder scan.
    if (surface && !cached.empty()) {
      storeRaster(cached, surface);
      pruneRasters(cached.parent_path(), kRasterFolderBudget);
    }
    return surface;
  }

  // Callers must hold the mutex, except the destructor. Null entries, which stand for failed
  // files, have no reference to give up.
  void clear() {
    for (auto& [key, surface] : surfaces_) {
      if (surface) cairo_surface_destroy(surface);
    }
    surfaces_.clear();
    bytes_ = 0;
  }

  std::mutex mutex_;
  std::map<Key, cairo_surface_t*> surfaces_;
  size_t bytes_ = 0;
};

// Returns a new pattern that the caller must destroy. A gradient is laid out against `box` in the
// user space in force when the pattern becomes the source, so it follows the current
// transformation.
cairo_pattern_t* makePattern(const Paint& paint, const Rect& box) {
  if (const auto* c = std::get_if<ColorValue>(&paint)) {
    return cairo_pattern_create_rgba(c->red, c->green, c->blue, c->alpha);
  }
  cairo_pattern_t* pattern = nullptr;
  const Gradient* gradient = nullptr;
  if (const auto* l = std::get_if<LinearGradient>(&paint)) {
    const Point a = l->startPoint.in(box), b = l->endPoint.in(box);
    pattern = cairo_pattern_create_linear(a.x, a.y, b.x, b.y);
    gradient = &l->gradient;
  } else {
    const auto& e = std::get<EllipticalGradient>(paint);
    // A radial gradient in the unit circle, stretched to the box's width and height.
    pattern = cairo_pattern_create_radial(0, 0, std::max(0.0, e.startRadiusFraction), 0, 0,
                                          std::max(0.0, e.endRadiusFraction));
    // Cairo's pattern matrix leads from user space to pattern space, hence the inversion. With a
    // centre at (100, 50) and a 200 x 100 box, the user point (200, 50) lands on (0.5, 0), so an
    // end radius of 0.5 just reaches the right edge.
    const Point center = e.center.in(box);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, center.x, center.y);
    // The lower bound keeps the matrix invertible for a box with no width or height; a singular
    // matrix would put the pattern into an error state.
    cairo_matrix_scale(&m, std::max(box.width, 1e-6), std::max(box.height, 1e-6));
    cairo_matrix_invert(&m);
    cairo_pattern_set_matrix(pattern, &m);
    gradient = &e.gradient;
  }
  for (const auto& stop : gradient->stops) {
    cairo_pattern_add_color_stop_rgba(pattern, std::clamp(stop.location, 0.0, 1.0), stop.color.red,
                                      stop.color.green, stop.color.blue, stop.color.alpha);
  }
  // Beyond the first and last stop the end colours go on, so parts of a shape outside the
  // gradient's range are still painted.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  return pattern;
}

// Replaces the context's current path, so nothing left by an earlier command is filled or clipped
// along with this one. Coordinates are taken in the current user space.
void setPath(cairo_t* cr, const Path& path) {
  cairo_new_path(cr);
  for (const auto& e : path.elements()) {
    if (const auto* m = std::get_if<Path::MoveTo>(&e)) {
      cairo_move_to(cr, m->to.x, m->to.y);
    } else if (const auto* l = std::get_if<Path::LineTo>(&e)) {
      cairo_line_to(cr, l->to.x, l->to.y);
    } else if (const auto* c = std::get_if<Path::CurveTo>(&e)) {
      cairo_curve_to(cr, c->control1.x, c->control1.y, c->control2.x, c->control2.y, c->to.x,
                     c->to.y);
    } else if (const auto* a = std::get_if<Path::Arc>(&e)) {
      // Clockwise here means falling angles, which is what cairo_arc_negative follows. As y points
      // down on the canvas, such an arc looks anticlockwise on the screen. Both calls first draw a
      // line from the current point, if there is one, to the start of the arc.
      if (a->clockwise) {
        cairo_arc_negative(cr, a->center.x, a->center.y, a->radius, a->startAngle.radians,
                           a->endAngle.radians);
      } else {
        cairo_arc(cr, a->center.x, a->center.y, a->radius, a->startAngle.radians,
                  a->endAngle.radians);
      }
    } else {
      cairo_close_path(cr);
    }
  }
}

cairo_filter_t filterFor(Interpolation quality) {
  switch (quality) {
    case Interpolation::none:
      return CAIRO_FILTER_NEAREST;
    case Interpolation::low:
      return CAIRO_FILTER_FAST;
    case Interpolation::medium:
      return CAIRO_FILTER_GOOD;
    case Interpolation::high:
      return CAIRO_FILTER_BEST;
  }
  return CAIRO_FILTER_GOOD;
}

// Three box blurs of the alpha channel approximate a Gaussian of about `radius` pixels.
void blurAlpha(std::vector<std::uint8_t>& alpha, int width, int height, int radius) {
  if (radius < 1) return;
  std::vector<std::uint8_t> tmp(alpha.size());
  for (int pass = 0; pass < 3; ++pass) {
    for (int horizontal = 1; horizontal >= 0; --horizontal) {
      const int lines = horizontal ? height : width, length = horizontal ? width : height;
      for (int line = 0; line < lines; ++line) {
        // One accessor for rows and columns: `i` runs along the line being blurred, `line` picks
        // which one.
        auto at = [&](int i) -> std::uint8_t& {
          return horizontal ? alpha[line * width + i] : alpha[i * width + line];
        };
        int sum = 0;
        // The window's sum for pixel 0 is built in full; after that each step drops the pixel
        // leaving on the left and adds the one entering on the right, so the cost per pixel does
        // not depend on the radius. With radius 1, a lone 255 becomes 85, 85, 85 after one run.
        for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? at(i) : 0;
        for (int i = 0; i < length; ++i) {
          tmp[horizontal ? line * width + i : i * width + line] =
              static_cast<std::uint8_t>(sum / (2 * radius + 1));
          const int out = i - radius, in = i + radius + 1;
          if (out >= 0) sum -= at(out);
          if (in < length) sum += at(in);
        }
      }
      // The result becomes the input of the next direction or pass. Writing into `tmp` matters
      // because the sliding sum still needs the unblurred values behind it.
      alpha.swap(tmp);
    }
  }
}

// Plays commands onto one cairo context and keeps the pictures it has used. Commands change the
// context's state as they go, so order counts, and a Save must be matched by its Restore. It
// borrows the context and the catalogue, which must outlive it.
class Player {
 public:
  Player(cairo_t* cr, double scale, std::shared_ptr<const FontSet> fonts,
         const AssetCatalog& catalog)
      : cr_(cr), scale_(scale), fonts_(std::move(fonts)), catalog_(catalog) {}
  ~Player() {
    // Vector entries have no surface here; theirs belong to the raster cache.
    for (auto* map : {&pictures_, &bitmaps_}) {
      for (auto& [key, entry] : *map) {
        if (entry.surface) cairo_surface_destroy(entry.surface);
      }
    }
  }

  void play(const std::vector<DL::Command>& commands, size_t begin, size_t end) {
    // step returns the last index it dealt with and the loop moves past it. A layer opened at 3
    // and closed at 7 is played whole by one step, which returns 7, so the loop goes on at 8.
    for (size_t i = begin; i < end; ++i) i = step(commands, i);
  }

  // What the commands played so far found (a text drawn twice, as a shadow's shape and itself,
  // is noted once).
  std::vector<DrawingWarning> takeWarnings() {
    std::vector<DrawingWarning> unique;
    addWarnings(unique, warnings_);
    warnings_.clear();
    return unique;
  }

 private:
  struct Picture {
    std::filesystem::path svg;           // vector pictures: drawn through the raster cache
    cairo_surface_t* surface = nullptr;  // raster pictures and bitmaps
    std::shared_ptr<const Bitmap> bitmap;
    Size size;
  };

  // The index of the command closing the one at `open`.
  static size_t matching(const std::vector<DL::Command>& commands, size_t open) {
    int depth = 0;
    for (size_t i = open; i < commands.size(); ++i) {
      const auto& c = commands[i];
      if (std::holds_alternative<DL::BeginLayer>(c) || std::holds_alternative<DL::BeginMask>(c) ||
          std::holds_alternative<DL::BeginShadow>(c)) {
        ++depth;
      } else if (std::holds_alternative<DL::EndLayer>(c) ||
                 std::holds_alternative<DL::EndMask>(c) ||
                 std::holds_alternative<DL::EndShadow>(c)) {
        if (--depth == 0) return i;
      }
    }
    return commands.size();
  }

  // Carries out the command at `i`, and for an opening command everything up to its end. The
  // return value is the last index consumed.
  size_t step(const std::vector<DL::Command>& commands, size_t i) {
    const auto& command = commands[i];
    if (std::holds_alternative<DL::Save>(command)) {
      cairo_save(cr_);
    } else if (std::holds_alternative<DL::Restore>(command)) {
      cairo_restore(cr_);
    } else if (const auto* c = std::get_if<DL::Concat>(&command)) {
      const auto& t = c->transform;
      cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
      // Put in front of the existing matrix: later coordinates go through this transformation
      // first, then through the earlier ones.
      cairo_transform(cr_, &m);
    } else if (const auto* c = std::get_if<DL::Clip>(&command)) {
      setPath(cr_, c->path);
      cairo_set_fill_rule(
          cr_, c->rule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      // Narrows the clip already in force and uses up the path. Nothing but a Restore of an
      // earlier state widens it again.
      cairo_clip(cr_);
    } else if (const auto* c = std::get_if<DL::FillPath>(&command)) {
      setPath(cr_, c->path);
      cairo_set_fill_rule(
          cr_, c->rule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      cairo_pattern_t* p = makePattern(c->paint, c->box);
      // The context takes its own reference to the pattern, so ours can be given up straight after
      // the drawing.
      cairo_set_source(cr_, p);
      cairo_fill(cr_);
      cairo_pattern_destroy(p);
    } else if (const auto* c = std::get_if<DL::StrokePath>(&command)) {
      setPath(cr_, c->path);
      const auto& s = c->style;
      cairo_set_line_width(cr_, s.lineWidth);
      cairo_set_line_cap(cr_, s.lineCap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                              : s.lineCap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                             : CAIRO_LINE_CAP_BUTT);
      cairo_set_line_join(cr_, s.lineJoin == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                               : s.lineJoin == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                               : CAIRO_LINE_JOIN_MITER);
      cairo_set_miter_limit(cr_, s.miterLimit);
      // An empty dash list passes a count of zero, which makes cairo draw a solid line and clears
      // any dash left by an earlier stroke.
      cairo_set_dash(cr_, s.dash.data(), static_cast<int>(s.dash.size()), 0);
      cairo_pattern_t* p = makePattern(c->paint, c->box);
      cairo_set_source(cr_, p);
      cairo_stroke(cr_);
      cairo_pattern_destroy(p);
    } else if (const auto* c = std::get_if<DL::DrawText>(&command)) {
      drawText(*c);
    } else if (const auto* c = std::get_if<DL::DrawImage>(&command)) {
      drawImage(*c);
    } else if (const auto* c = std::get_if<DL::BeginLayer>(&command)) {
      const size_t end = matching(commands, i);
      // The content is drawn on a group of its own and faded as one. At opacity 0.5, where two
      // opaque shapes overlap, the lower one does not show through the upper, as it would if each
      // were faded alone.
      cairo_push_group(cr_);
      play(commands, i + 1, end);
      cairo_pop_group_to_source(cr_);
      cairo_paint_with_alpha(cr_, c->opacity);
      return end;
    } else if (std::holds_alternative<DL::BeginMask>(command)) {
      const size_t end = matching(commands, i);
      size_t split = i + 1;
      // Looks for the BeginMaskShape of this mask. The depth keeps it from stopping at one that
      // belongs to a mask nested in the content.
      for (int depth = 0; split < end; ++split) {
        const auto& s = commands[split];
        if (depth == 0 && std::holds_alternative<DL::BeginMaskShape>(s)) break;
        if (std::holds_alternative<DL::BeginLayer>(s) || std::holds_alternative<DL::BeginMask>(s) ||
            std::holds_alternative<DL::BeginShadow>(s)) {
          ++depth;
        } else if (std::holds_alternative<DL::EndLayer>(s) ||
                   std::holds_alternative<DL::EndMask>(s) ||
                   std::holds_alternative<DL::EndShadow>(s)) {
          --depth;
        }
      }
      cairo_push_group(cr_);
      play(commands, i + 1, split);
      cairo_pattern_t* content = cairo_pop_group(cr_);
      cairo_push_group(cr_);
      // When no BeginMaskShape was found, `split` equals `end` and this range is empty: the mask
      // stays transparent and nothing of the content shows.
      play(commands, std::min(split + 1, end), end);
      cairo_pattern_t* mask = cairo_pop_group(cr_);
      cairo_set_source(cr_, content);
      // The mask works by its alpha; the colours its shapes were painted with make no difference.
      cairo_mask(cr_, mask);
      cairo_pattern_destroy(content);
      cairo_pattern_destroy(mask);
      return end;
    } else if (const auto* c = std::get_if<DL::BeginShadow>(&command)) {
      const size_t end = matching(commands, i);
      drawShadowed(commands, i + 1, end, *c);
      return end;
    } else if (const auto* c = std::get_if<DL::BackdropFilter>(&command)) {
      // Has no closing command: it acts on what has been drawn so far, so its place in the list
      // decides what gets blurred.
      drawBackdrop(*c);
    }
    return i;
  }

  // Replaces what lies under the clip with itself blurred, resaturated and tinted.
  void drawBackdrop(const DL::BackdropFilter& filter) {
    // Inside a layer or mask this is the group's surface, so the filter sees just what that group
    // holds so far and not the canvas beneath it.
    cairo_surface_t* target = cairo_get_group_target(cr_);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return;
    cairo_surface_flush(target);
    // The clip's box in the target's pixels, widened by the blur's reach so edges blur with
    // what lies next to them.
    setPath(cr_, filter.clip);
    double x0, y0, x1, y1;
    cairo_fill_extents(cr_, &x0, &y0, &x1, &y1);
    double corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // Four corners, because under a rotation any of them can be the outermost one.
    for (auto& c : corners) {
      cairo_user_to_device(cr_, &c[0], &c[1]);
      minX = std::min(minX, c[0]), maxX = std::max(maxX, c[0]);
      minY = std::min(minY, c[1]), maxY = std::max(maxY, c[1]);
    }
    double offsetX = 0, offsetY = 0;
    // A group's surface may cover just the clipped part of the canvas. The offset leads from
    // device coordinates to that surface's pixels, and is taken off again when the result is
    // painted.
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    // The filter's radius is used as the standard deviation itself, and a radius that is not
    // finite counts as zero. A radius of 10 at scale 2 gives a sigma of 20 pixels and a reach of
    // 60, beyond which a Gaussian adds next to nothing.
    const double sigma = std::max(0.0, std::isfinite(filter.radius) ? filter.radius : 0) * scale_;
    const double reach = std::ceil(3 * sigma);
    const int surfaceWidth = cairo_image_surface_get_width(target);
    const int surfaceHeight = cairo_image_surface_get_height(target);
    const int left =
        std::clamp(static_cast<int>(std::floor(minX + offsetX - reach)), 0, surfaceWidth);
    const int top =
        std::clamp(static_cast<int>(std::floor(minY + offsetY - reach)), 0, surfaceHeight);
    const int right =
        std::clamp(static_cast<int>(std::ceil(maxX + offsetX + reach)), 0, surfaceWidth);
    const int bottom =
        std::clamp(static_cast<int>(std::ceil(maxY + offsetY + reach)), 0, surfaceHeight);
    const int width = right - left, height = bottom - top;
    // The clip lies wholly off the surface or is empty, so there is nothing to replace.
    if (width <= 0 || height <= 0) return;

    cairo_surface_t* region = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    {
      cairo_t* copy = cairo_create(region);
      cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(copy, target, -left, -top);
      cairo_paint(copy);
      cairo_destroy(copy);
    }
    cairo_surface_t* blurred = gaussianBlur(region, sigma, filter.scale);
    cairo_surface_destroy(region);
    if (!blurred) return;
    if (filter.saturation != 1 && std::isfinite(filter.saturation)) {
      saturate(blurred, filter.saturation);
    }

    cairo_save(cr_);
    // The path is in user space, so it must be clipped before the matrix is reset. The clip then
    // stays where it is, and the blurred pixels can be placed one to one in device space.
    setPath(cr_, filter.clip);
    cairo_clip(cr_);
    cairo_identity_matrix(cr_);
    // The blurred pixels take the place of the sharp ones. Laid over them instead, a translucent
    // backdrop would let the sharp original show through.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr_, blurred, left - offsetX, top - offsetY);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    if (filter.tint && filter.tint->alpha > 0) {
      cairo_set_source_rgba(cr_, filter.tint->red, filter.tint->green, filter.tint->blue,
                            filter.tint->alpha);
      cairo_paint(cr_);
    }
    cairo_restore(cr_);
    cairo_surface_destroy(blurred);
  }

  // A Gaussian blur of standard deviation `sigma` pixels, by pixman's separable convolution. Wide
  // blurs run on a smaller copy (at most about eight pixels of deviation there) and are scaled
  // back up; `scale` below 1 makes the copy smaller still. A new surface, or null.
  static cairo_surface_t* gaussianBlur(cairo_surface_t* source, double sigma, double scale) {
    const int width = cairo_image_surface_get_width(source);
    const int height = cairo_image_surface_get_height(source);
    scale = std::isfinite(scale) && scale > 0 ? std::min(scale, 1.0) : 1.0;
    // How many source pixels go into one pixel of the small copy, at least one. For sigma 20 and
    // scale 1 it is 2.5: a region 100 pixels wide shrinks to 40 and is blurred there with sigma 8.
    // With scale 0.5 it is 5, which gives 20 pixels and sigma 4.
    const double reduction = std::max(1.0, std::max(sigma / 8, 1.0) / scale);
    const int smallWidth = std::max(1, static_cast<int>(std::ceil(width / reduction)));
    const int smallHeight = std::max(1, static_cast<int>(std::ceil(height / reduction)));
    const double smallSigma = sigma / reduction;

    cairo_surface_t* small = resampled(source, smallWidth, smallHeight, CAIRO_FILTER_GOOD);
    // Below this the neighbouring pixel's weight is practically zero and the convolution would
    // change nothing. Scaling down and up still happens if a reduction was asked for.
    if (smallSigma > 0.1) {
      // The Gaussian's weights, once for both axes, in pixman's fixed point; pixman convolves.
      const int radius = static_cast<int>(std::ceil(3 * smallSigma));
      const int taps = 2 * radius + 1;
      std::vector<double> weights(taps);
      double sum = 0;
      for (int i = 0; i < taps; ++i) {
        const double d = i - radius;
        sum += weights[i] = std::exp(-d * d / (2 * smallSigma * smallSigma));
      }
      // pixman applies a separable filter as a full two-dimensional product, so each axis gets a
      // pass of its own (taps + taps per pixel, not taps squared).
      auto pass = [&](cairo_surface_t* from, bool horizontal) {
        // pixman's order: the kernel's width and height, the phase bits of x and y, then the
        // weights for x followed by those for y. Zero phase bits mean one set of weights per axis,
        // enough as source and destination pixels line up. The axis not being blurred gets the
        // single weight 1, so 49 taps make 54 values.
        std::vector<pixman_fixed_t> params{pixman_int_to_fixed(horizontal ? taps : 1),
                                           pixman_int_to_fixed(horizontal ? 1 : taps),
                                           pixman_int_to_fixed(0), pixman_int_to_fixed(0)};
        for (int axis = 0; axis < 2; ++axis) {
          if ((axis == 0) == horizontal) {
            // Divided by the sum so that the weights add up to about one and the picture keeps its
            // brightness.
            for (double w : weights) params.push_back(pixman_double_to_fixed(w / sum));
          } else {
            params.push_back(pixman_fixed_1);
          }
        }
        cairo_surface_t* to =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, smallWidth, smallHeight);
        // The image borrows the surface's memory. Cairo's ARGB32 and pixman's a8r8g8b8 have the
        // same layout, so no conversion is needed, but the surface must live until the image is
        // released.
        pixman_image_t* src = pixman_image_create_bits(
            PIXMAN_a8r8g8b8, smallWidth, smallHeight,
            reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(from)),
            cairo_image_surface_get_stride(from));
        pixman_image_t* dst =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, smallWidth, smallHeight,
                                     reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(to)),
                                     cairo_image_surface_get_stride(to));
        pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params.data(),
                                static_cast<int>(params.size()));
        // Repeats the border pixels outwards; without it the edges would blend with transparency
        // and darken or fade.
        pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, smallWidth,
                                 smallHeight);
        pixman_image_unref(src);
        pixman_image_unref(dst);
        // pixman wrote to the memory behind cairo's back, so cairo has to be told before it uses
        // the surface again.
        cairo_surface_mark_dirty(to);
        cairo_surface_destroy(from);
        return to;
      };
      small = pass(pass(small, true), false);
    }
    if (smallWidth == width && smallHeight == height) return small;
    cairo_surface_t* full = resampled(small, width, height, CAIRO_FILTER_BILINEAR);
    cairo_surface_destroy(small);
    return full;
  }

  // `source` scaled to width x height pixels with `filter`, edges padded.
  static cairo_surface_t* resampled(cairo_surface_t* source, int width, int height,
                                    cairo_filter_t filter) {
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(out);
    cairo_scale(cr, static_cast<double>(width) / cairo_image_surface_get_width(source),
                static_cast<double>(height) / cairo_image_surface_get_height(source));
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    // Filter and extend belong to the source pattern, which cairo_set_source_surface has just made
    // anew, so they must be set after it. Padding keeps the filter from mixing transparency into
    // the border pixels.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // gaussianBlur reads the memory directly, so pending drawing must have reached it.
    cairo_surface_flush(out);
    return out;
  }

  // Scales each pixel's distance from its grey by `factor` (premultiplied components stay within
  // the pixel's alpha).
  static void saturate(cairo_surface_t* surface, double factor) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = row[x];
        const double a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        // Taken from the premultiplied components, so it is premultiplied as well and can be
        // compared with them. An opaque (200, 100, 100) has a grey of 121.26; a factor of 1.5
        // turns it into (239, 89, 89).
        const double grey = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        auto channel = [&](double c) {
          return static_cast<std::uint32_t>(
              std::lround(std::clamp(grey + factor * (c - grey), 0.0, a)));
        };
        row[x] = (static_cast<std::uint32_t>(a) << 24) | (channel(r) << 16) | (channel(g) << 8) |
                 channel(b);
      }
    }
    cairo_surface_mark_dirty(surface);
  }

  void drawShadowed(const std::vector<DL::Command>& commands, size_t begin, size_t end,
                    const DL::BeginShadow& shadow) {
    // The content on a canvas of its own, at the same transformation.
    cairo_surface_t* target = cairo_get_target(cr_);
    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);
    cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* lcr = cairo_create(layer);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr_, &matrix);
    // The layer has the same matrix but no clip, so content outside the current clip can still
    // cast a shadow into it. The clip applies when both are painted at the end.
    cairo_set_matrix(lcr, &matrix);
    {
      cairo_t* saved = cr_;
      // The commands draw through cr_, so it points at the layer while they play and must be put
      // back before anything goes to the real target. Nested shadows do the same with this layer
      // as their target.
      cr_ = lcr;
      play(commands, begin, end);
      cr_ = saved;
    }
    cairo_destroy(lcr);
    cairo_surface_flush(layer);
    // Its alpha, blurred and tinted, beneath it.
    const int stride = cairo_image_surface_get_stride(layer);
    const unsigned char* data = cairo_image_surface_get_data(layer);
    std::vector<std::uint8_t> alpha(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // The top byte of an ARGB pixel is its alpha.
        alpha[y * width + x] = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24;
      }
    }
    // Half the shadow's radius, in pixels: a radius of 8 at scale 2 gives box blurs reaching 8
    // pixels to either side.
    blurAlpha(alpha, width, height, static_cast<int>(std::lround(shadow.radius * scale_ / 2)));
    cairo_surface_t* shade = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_surface_flush(shade);
    unsigned char* shadeData = cairo_image_surface_get_data(shade);
    const int shadeStride = cairo_image_surface_get_stride(shade);
    // Row by row, because cairo pads A8 rows to a multiple of four bytes: a width of 5 has a
    // stride of 8.
    for (int y = 0; y < height; ++y)
      std::memcpy(shadeData + y * shadeStride, &alpha[y * width], width);
    cairo_surface_mark_dirty(shade);

    cairo_save(cr_);
    // Shade and layer are already in device pixels; under the current matrix they would be
    // transformed twice. For the same reason the shadow's offset is multiplied by the canvas scale
    // here.
    cairo_identity_matrix(cr_);
    cairo_set_source_rgba(cr_, shadow.color.red, shadow.color.green, shadow.color.blue,
                          shadow.color.alpha);
    cairo_mask_surface(cr_, shade, shadow.x * scale_, shadow.y * scale_);
    cairo_set_source_surface(cr_, layer, 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(shade);
    cairo_surface_destroy(layer);
  }

  // Each line on its line box's baseline, placed across the box by its alignment and paragraph
  // direction (TextDraw) from what it draws: its logical extent and its ink together, without the
  // x offset the layout gives it (a right-to-left paragraph sits at the wrap width's right edge).
  // A line wider than the box keeps its start edge in it.
  void drawText(const DL::DrawText& c) {
    if (!fonts_) return;
    const auto& impl = fonts_->impl();
    // Held to the end of the function, as the layout and its fonts are used throughout. `laid` is
    // declared after it and so is destroyed while the lock is still held.
    std::lock_guard lock(impl.mutex);
    const TextDraw& t = c.text;
    const FontSet::Impl::TextLayout laid =
        impl.makeLayout(t.text, t.style, t.wrapWidth, t.maxLines);
    cairo_save(cr_);
    cairo_new_path(cr_);
    // Colour runs (emoji) are shown as they are, over the filled outlines of the others.
    struct ColourRun {
      // Borrowed from the layout, so it is valid no longer than `laid`.
      PangoGlyphItem* run;
      double x, y;
    };
    std::vector<ColourRun> colourRuns;
    Rect ink;  // what the lines draw, in points
    bool anyInk = false;
    size_t index = 0;
    // Pango's lines and the measured ones are walked in step, and the shorter list ends the loop,
    // so the index stays in range.
    for (GSList* l = pango_layout_get_lines_readonly(laid.layout); l && index < laid.lines.size();
         l = l->next, ++index) {
      PangoLayoutLine* line = static_cast<PangoLayoutLine*>(l->data);
      const LineExtent drawn = drawnExtent(line);
      const bool rtl = pango_layout_line_get_resolved_direction(line) == PANGO_DIRECTION_RTL;
      // What is left beside the line. With a box of 100 and a line of 60 it is 40: centred text
      // moves by 20, text at the right edge by 40.
      const double room = c.box.width - drawn.width;
      double dx = 0;
      if (room < 0) {
        // The line is too wide and `room` is negative. A right-to-left line then ends at the box's
        // right edge and runs out on the left; others start at the left edge and run out on the
        // right.
        dx = rtl ? room : 0;
      } else if (t.alignment == TextAlignment::center) {
        dx = room / 2;
      } else if ((t.alignment == TextAlignment::trailing) != (rtl && !t.absoluteAlignment)) {
        dx = room;
      }
      const double x = c.box.x + dx - drawn.left, baseline = c.box.y + laid.lines[index].baseline;
      bool colour = false;
      for (GSList* r = line->runs; r; r = r->next) {
        colour = colour || FontSet::Impl::isColourRun(static_cast<PangoGlyphItem*>(r->data));
      }
      // Without a colour run pango can add the whole line at once. Otherwise the line is taken run
      // by run, and `runX` moves on by the width of both kinds so that plain runs keep their place
      // beside the emoji.
      if (!colour) {
        cairo_move_to(cr_, x, baseline);
        pango_cairo_layout_line_path(cr_, line);
      } else {
        double runX = x;
        for (GSList* r = line->runs; r; r = r->next) {
          auto* run = static_cast<PangoGlyphItem*>(r->data);
          if (FontSet::Impl::isColourRun(run)) {
            colourRuns.push_back({run, runX, baseline});
          } else {
            cairo_move_to(cr_, runX, baseline);
            pango_cairo_glyph_string_path(cr_, run->item->analysis.font, run->glyphs);
          }
          runX += static_cast<double>(pango_glyph_string_get_width(run->glyphs)) / PANGO_SCALE;
        }
      }
      // Ink relative to the line's origin on the baseline, in pango units, with negative y above
      // the baseline. A line of spaces has no ink and is left out of the union.
      PangoRectangle lineInk;
      pango_layout_line_get_extents(line, &lineInk, nullptr);
      if (lineInk.width > 0 && lineInk.height > 0) {
        const Rect r{x + static_cast<double>(lineInk.x) / PANGO_SCALE,
                     baseline + static_cast<double>(lineInk.y) / PANGO_SCALE,
                     static_cast<double>(lineInk.width) / PANGO_SCALE,
                     static_cast<double>(lineInk.height) / PANGO_SCALE};
        if (anyInk) {
          const double right = std::max(ink.x + ink.width, r.x + r.width);
          const double bottom = std::max(ink.y + ink.height, r.y + r.height);
          ink.x = std::min(ink.x, r.x);
          ink.y = std::min(ink.y, r.y);
          ink.width = right - ink.x;
          ink.height = bottom - ink.y;
        } else {
          ink = r;
        }
        anyInk = true;
      }
    }
    cairo_pattern_t* p = makePattern(t.paint, c.box);
    cairo_set_source(cr_, p);
    // An earlier even-odd fill or clip may have left its rule on the context, and under that rule
    // overlapping outlines would cut holes into each other.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
    cairo_pattern_destroy(p);
    if (!colourRuns.empty()) {
      // Drawn at the text's own opacity where its paint is one colour.
      const auto* solid = std::get_if<ColorValue>(&t.paint);
      const double alpha = solid ? std::clamp(solid->alpha, 0.0, 1.0) : 1;
      // Colour glyphs bring their own colours and would ignore the paint's alpha, so they are
      // drawn into a group that is faded as a whole. A gradient has no single opacity and counts
      // as 1.
      if (alpha < 1) cairo_push_group(cr_);
      for (const ColourRun& run : colourRuns) {
        cairo_move_to(cr_, run.x, run.y);
        pango_cairo_show_glyph_string(cr_, run.run->item->analysis.font, run.run->glyphs);
      }
      if (alpha < 1) {
        cairo_pop_group_to_source(cr_);
        cairo_paint_with_alpha(cr_, alpha);
      }
    }
    // Called before the restore and under the font lock: it looks at the layout again and reads
    // the clip in the text's coordinates.
    noteTextWarnings(c, laid, anyInk ? std::optional<Rect>(ink) : std::nullopt);
    cairo_restore(cr_);
  }

  // What a person would miss on the text just drawn: boxes for characters no face has, a cut,
  // ink past its frame or hidden by the canvas or a clip. Half a point of ink past an edge is
  // antialiasing and overhang, not a fault.
  void noteTextWarnings(const DL::DrawText& c, const FontSet::Impl::TextLayout& laid,
                        std::optional<Rect> ink) {
    constexpr double kSlack = 0.5;
    auto warning = [&](DrawingWarning::Kind kind) {
      DrawingWarning w;
      w.kind = kind;
      w.view = c.view;
      w.text = c.text.text;
      w.frame = c.box;
      return w;
    };
    if (const std::vector<uint32_t> missing = FontSet::Impl::missingCharacters(laid.layout);
        !missing.empty()) {
      DrawingWarning w = warning(DrawingWarning::Kind::missingGlyph);
      for (uint32_t character : missing) {
        char code[16];
        // Each entry is the code point followed by the character itself, as in "U+00E9 é". The
        // buffer has room for eight hex digits.
        std::snprintf(code, sizeof code, "U+%04X ", character);
        std::string item = code;
        appendUtf8(item, character);
        w.characters.push_back(std::move(item));
      }
      warnings_.push_back(std::move(w));
    }
    if (laid.truncated) {
      DrawingWarning w = warning(DrawingWarning::Kind::cutText);
      w.shown = FontSet::Impl::shownText(laid);
      warnings_.push_back(std::move(w));
    }
    if (!ink) return;
    std::string edges;
    // Joins the edges that were passed, for instance "left, bottom". With a frame ending at 110,
    // ink up to 110.4 is let through and ink up to 110.6 is reported.
    auto past = [&](bool beyond, const char* edge) {
      if (!beyond) return;
      edges += edges.empty() ? "" : ", ";
      edges += edge;
    };
    past(ink->x < c.box.x - kSlack, "left");
    past(ink->x + ink->width > c.box.x + c.box.width + kSlack, "right");
    past(ink->y < c.box.y - kSlack, "top");
    past(ink->y + ink->height > c.box.y + c.box.height + kSlack, "bottom");
    if (!edges.empty()) {
      DrawingWarning w = warning(DrawingWarning::Kind::outsideFrame);
      w.detail = "past the " + edges + " edge of its frame";
      warnings_.push_back(std::move(w));
    }
    // The canvas and the clips in force, in the text's own coordinates.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Cairo gives the box around the clip, so ink cut by a rounded corner inside that box is not
    // noticed.
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    if (ink->x < x1 - kSlack || ink->y < y1 - kSlack || ink->x + ink->width > x2 + kSlack ||
        ink->y + ink->height > y2 + kSlack) {
      DrawingWarning w = warning(DrawingWarning::Kind::outsideFrame);
      w.detail = "partly hidden by the edge of the picture or a clip";
      warnings_.push_back(std::move(w));
    }
  }

  // Copies the pixels, so the surface does not depend on the bitmap's memory. The bitmap must hold
  // width x height pixels, which picture() checks for bitmaps given in a command. Rows are copied
  // singly because cairo decides the stride.
  static cairo_surface_t* surfaceOf(const Bitmap& bitmap) {
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < bitmap.height; ++y) {
      std::memcpy(data + y * stride, &bitmap.pixels[static_cast<size_t>(y) * bitmap.width],
                  static_cast<size_t>(bitmap.width) * 4);
    }
    cairo_surface_mark_dirty(s);
    return s;
  }

  // The pixels the box covers on the canvas; {0, 0} (no drawn size) past the drawable range.
  PixelSize pixelsOf(const Rect& box) {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // The length of the box's side after the transformation, which also holds under rotation. The
    // small subtraction keeps a rounding error from adding a pixel: 60.0000000001 gives 60, while
    // 66.8 still gives 67.
    const double w = std::ceil(box.width * std::hypot(m.xx, m.yx) - 1e-6);
    const double h = std::ceil(box.height * std::hypot(m.xy, m.yy) - 1e-6);
    // Written as a negated condition so that NaN is refused as well.
    if (!(w >= 1 && h >= 1 && w <= 4096 && h <= 4096)) return {};
    return {static_cast<int>(w), static_cast<int>(h)};
  }

  // Raster assets are decoded at the size they are drawn, so each drawn size is a picture of its
  // own; vector ones are drawn at that size through the raster cache.
  const Picture* picture(const DL::DrawImage& c, PixelSize drawn) {
    if (c.bitmap) {
      // The pixel count must match the sides, or copying the rows would read past the end of the
      // vector.
      if (c.bitmap->width <= 0 || c.bitmap->height <= 0 ||
          c.bitmap->pixels.size() != static_cast<size_t>(c.bitmap->width) * c.bitmap->height) {
        return nullptr;
      }
      // Keyed by the bitmap's address. The entry keeps a share in the bitmap, so the address
      // cannot be reused for another one while the entry exists.
      auto& entry = bitmaps_[std::to_string(reinterpret_cast<std::uintptr_t>(c.bitmap.get()))];
      if (!entry.surface) {
        entry.surface = surfaceOf(*c.bitmap);
        entry.bitmap = c.bitmap;
        entry.size = {double(c.bitmap->width), double(c.bitmap->height)};
      }
      return &entry;
    }
    // For example "name@60x40": the same asset at another size is looked up and decoded again.
    const std::string key =
        c.assetName + "@" + std::to_string(drawn.width) + "x" + std::to_string(drawn.height);
    if (auto it = pictures_.find(key); it != pictures_.end())
      return it->second.size.width > 0 ? &it->second : nullptr;
    // The entry is made before anything can fail. If the asset is missing or cannot be decoded, it
    // stays with a width of zero, and the next request for the same key gets null at once.
    Picture& entry = pictures_[key];
    auto asset = catalog_.asset(c.assetName);
    if (!asset) return nullptr;
    if (asset->format == AssetCatalog::Asset::Format::svg) {
      entry.svg = asset->file;
      entry.size = {asset->width, asset->height};
    } else {
      auto bitmap = decodeImageFile(asset->file, 1, drawn);
      if (!bitmap) return nullptr;
      entry.bitmap = *bitmap;
      entry.surface = surfaceOf(**bitmap);
      entry.size = {double((*bitmap)->width), double((*bitmap)->height)};
    }
    if (entry.size.width <= 0 || entry.size.height <= 0) return nullptr;
    return &entry;
  }

  void drawImage(const DL::DrawImage& c) {
    const PixelSize drawn = pixelsOf(c.box);
    const Picture* p = picture(c, drawn);
    if (!p) {  // a missing picture draws nothing
      DrawingWarning w;
      w.kind = DrawingWarning::Kind::pictureLeftOut;
      w.view = c.view;
      w.picture = c.assetName.empty() ? "a picture in memory" : c.assetName;
      w.frame = c.box;
      addWarnings(warnings_, {w});
      return;
    }
    cairo_surface_t* surface = p->surface;
    Size pixels = p->size;
    if (!p->svg.empty()) {
      // Drawn once at the size it takes on the canvas, then copied.
      if (drawn.width == 0) return;
      surface = RasterCache::shared().get(p->svg, p->size, drawn.width, drawn.height);
      if (!surface) return;
      pixels = {double(drawn.width), double(drawn.height)};
    }
    cairo_save(cr_);
    // The clip is needed because the source is padded: painting without it would smear the
    // picture's border pixels over everything around the box.
    cairo_rectangle(cr_, c.box.x, c.box.y, c.box.width, c.box.height);
    cairo_clip(cr_);
    cairo_translate(cr_, c.box.x, c.box.y);
    // From the surface's pixels to the box. 40 pixels in a box 20 points wide give 0.5, and
    // together with a canvas scale of 2 that is one to one.
    cairo_scale(cr_, c.box.width / pixels.width, c.box.height / pixels.height);
    cairo_set_source_surface(cr_, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), filterFor(c.interpolation));
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    cairo_paint(cr_);
    cairo_restore(cr_);
    // The raster cache handed out a reference of our own, to be given back here. Other surfaces
    // belong to pictures_ or bitmaps_ and are released by the destructor.
    if (!p->svg.empty()) cairo_surface_destroy(surface);
  }

  // Swapped for the layer's context while drawShadowed plays its content.
  cairo_t* cr_;
  // Pixels per point of the canvas, for lengths worked out directly in pixels: the backdrop's blur
  // and the shadow's radius and offset.
  double scale_;
  std::vector<DrawingWarning> warnings_;
  std::shared_ptr<const FontSet> fonts_;
  const AssetCatalog& catalog_;
  std::map<std::string, Picture> pictures_;
  std::map<std::string, Picture> bitmaps_;
};

// Pictures named in the view that the catalogue does not have: layout leaves them out.
std::vector<DrawingWarning> picturesLeftOut(const LayoutResult& result) {
  std::vector<DrawingWarning> found;
  // A lambda cannot name itself, so it is passed along as `self`. A box without an id is reported
  // under the id of its nearest named ancestor, or an empty one if there is none.
  auto walk = [&found](const auto& self, const LayoutBox& box, const std::string& outer) -> void {
    const std::string& view = box.id.empty() ? outer : box.id;
    if (const auto* image = std::get_if<ImageDraw>(&box.draw); image && image->missing) {
      DrawingWarning w;
      w.kind = DrawingWarning::Kind::pictureLeftOut;
      w.view = view;
      w.picture = image->assetName;
      w.frame = box.frame;
      found.push_back(std::move(w));
    }
    for (const LayoutBox& child : box.children) self(self, child, view);
  };
  if (result.containerBackground) walk(walk, *result.containerBackground, "");
  walk(walk, result.root, "");
  return found;
}

}  // namespace

std::optional<Size> CatalogAssetSizes::sizeOfAsset(std::string_view name) const {
  auto asset = catalog_.asset(name);
  if (!asset) return std::nullopt;
  return Size{asset->width, asset->height};
}

namespace {

// The canvas of `list` at `scale`, in pixels; an error out of range.
Expected<PixelSize> canvasSize(const DisplayList& list, double scale) {
  // Negated so that a NaN scale or size fails too.
  if (!(scale >= 1 && scale <= 4)) return Error{"scale must be between 1 and 4"};
  // Rounded up so that a fraction of a pixel at the edge still has a place: 100.5 points at scale
  // 2 make 201 pixels.
  const double w = std::ceil(list.size.width * scale), h = std::ceil(list.size.height * scale);
  if (!(w >= 1 && h >= 1 && w <= 8192 && h <= 8192)) return Error{"canvas size out of range"};
  return PixelSize{static_cast<int>(w), static_cast<int>(h)};
}

// Plays the list onto `pixels` (size.width x size.height, rows without padding), cleared first
// when `clear` (else they must be clear already); the player's warnings.
Expected<std::vector<DrawingWarning>> playOnto(const DisplayList& list, double scale,
                                               std::shared_ptr<const FontSet> fonts,
                                               const AssetCatalog& catalog, std::uint32_t* pixels,
                                               PixelSize size, bool clear) {
  // The surface borrows `pixels`, which must stay in place until the surface is destroyed below.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, size.width, size.height,
      size.width * 4);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return Error{"cannot create the canvas"};
  }
  cairo_t* cr = cairo_create(surface);
  // Memory that was never set holds arbitrary values, and drawing over it would blend with them.
  // The operator goes back to OVER because the Player's commands count on it.
  if (clear) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  // From here on one unit is a point; Player gets the same scale for what it works out in pixels.
  cairo_scale(cr, scale, scale);
  std::vector<DrawingWarning> warnings;
  {
    Player player(cr, scale, fonts, catalog);
    player.play(list.commands, 0, list.commands.size());
    warnings = player.takeWarnings();
  }
  // What the drawing read of the large font files is given back before the picture is
  // compressed (FontSet::Impl::releaseFontPages).
  // Under the font set's lock, so that no other drawing opens or closes a face meanwhile.
  if (fonts) {
    const auto& impl = fonts->impl();
    // drawText takes this same lock for each text and has let it go by now.
    std::lock_guard lock(impl.mutex);
    impl.releaseFontPages(impl.largeFilesLaidOut);
  }
  cairo_destroy(cr);
  // The caller reads the memory directly, so any pending drawing has to be in it before the
  // surface goes.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return warnings;
}

}  // namespace

Expected<RenderedImage> play(const DisplayList& list, double scale,
                             std::shared_ptr<const FontSet> fonts, const AssetCatalog& catalog) {
  const auto size = canvasSize(list, scale);
  if (!size) return Error{size.error()};
  // The canvas draws straight into the picture's pixels (ARGB rows need no padding).
  RenderedImage image;
  image.bitmap.width = size->width;
  image.bitmap.height = size->height;
  image.bitmap.scale = scale;
  // Zero is transparent black, so playOnto need not clear the canvas again.
  image.bitmap.pixels.assign(static_cast<size_t>(size->width) * static_cast<size_t>(size->height),
                             0);
  auto warnings =
      playOnto(list, scale, std::move(fonts), catalog, image.bitmap.pixels.data(), *size, false);
  if (!warnings) return Error{warnings.error()};
  image.warnings = std::move(*warnings);
  return image;
}

Expected<LayoutResult> renderPNG(const View& view, Size size, double scale,
                                 const Environment& environment, Date renderInstant,
                                 const std::filesystem::path& out) {
  // The upper limit fits canvasSize: 2048 points at the largest scale, 4, make 8192 pixels.
  if (!(size.width > 0 && size.height > 0 && size.width <= 2048 && size.height <= 2048)) {
    return Error{"size out of range"};
  }
  Environment env = environment;
  // Layout sees the given instant, whatever time the environment carried.
  env.now = renderInstant;
  const FontTextMeasurer measurer;
  const CatalogAssetSizes assets;
  LayoutResult result = layout(view, size, env, measurer, assets);
  const DisplayList list = makeDisplayList(result);
  // Checked before the pixels are allocated, so a bad scale ends here without asking for memory.
  const auto canvas = canvasSize(list, scale);
  if (!canvas) return Error{canvas.error()};
  // A canvas of its own, cleared by the drawing library and given to the writer: never filled
  // twice, never copied.
  const size_t count = static_cast<size_t>(canvas->width) * static_cast<size_t>(canvas->height);
  // Plain new[] leaves the values unset, which is why playOnto is told to clear them.
  const std::unique_ptr<std::uint32_t[]> pixels(new std::uint32_t[count]);
  auto warnings =
      playOnto(list, scale, FontSet::shared(), packagedAssetCatalog(), pixels.get(), *canvas, true);
  if (!warnings) return Error{warnings.error()};
  // Replaces the list in `result`, so the pictures left out by layout have to be added after it.
  result.warnings = std::move(*warnings);
  addWarnings(result.warnings, picturesLeftOut(result));
  // A failed write fails the whole call, and the layout is dropped with its warnings.
  if (Status written = writePNG(pixels.get(), *canvas, out); !written) {
    return Error{written.error()};
  }
  return result;
}

}  // namespace platform::ui
