#pragma once
// What a program needs from the drawing stack (fonts, text shaping, the vector and raster picture
// libraries), as one table of functions. Programs that draw for every request link the stack in;
// the widget extension, which draws only for some requests, loads it as a module on first use.
// Either way callers reach it through drawing().
//
//   auto functions = drawing();
//   if (!functions) ...functions.error()...
//   auto drawn = (*functions)->renderPNG(view, size, 3, environment, now, "out.png");

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "platform/foundation/Date.h"
#include "platform/foundation/Expected.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/View.h"

namespace platform::ui {

struct DrawingFunctions {
  // Lays the view out with the real fonts, draws it and writes a PNG (see renderPNG).
  Expected<LayoutResult> (*renderPNG)(const View& view, Size size, double scale,
                                      const Environment& environment, Date renderInstant,
                                      const std::filesystem::path& out);
  // The measurer of the packaged faces, exactly as drawing lays text out.
  std::shared_ptr<const TextMeasurer> (*textMeasurer)();
  // Picture sizes from the packaged asset catalogue.
  std::shared_ptr<const AssetSizes> (*assetSizes)();
  // Whether the packaged font set has the face of this name.
  bool (*hasFontFace)(std::string_view faceName);
  // PNG, JPEG or WebP bytes decoded (see decodeImage).
  Expected<std::shared_ptr<const Bitmap>> (*decodeImage)(std::span<const std::uint8_t> bytes,
                                                         double scale);
};

// The drawing functions; the reason when the drawing module cannot be loaded. Safe from any
// thread.
Expected<const DrawingFunctions*> drawing();

}  // namespace platform::ui
