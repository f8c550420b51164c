#pragma once
// Drawn vector pictures kept on disk between processes, for the renderer's own files only: every
// widget process draws the same few pictures, and drawing one (its blur filters above all) costs
// far more than reading its pixels back.
//
// A file holds one picture at one pixel size: a 24-byte header (the magic "NVRS", the format
// version, the width, the height, the CRC-32 of the pixel bytes and a zero word, as 32-bit words
// in the machine's byte order) and then the premultiplied ARGB32 pixels, rows without padding. Its
// name is the key rasterCacheName() makes from everything the pixels depend on, so a picture whose
// bytes change is simply not found. A file that does not match its name or its checksum
// (truncated, foreign, damaged) or is not a regular file (a named pipe is never waited on) reads
// as absent and is replaced by the next store. Files are written aside and renamed into place, so
// processes sharing the folder only ever see whole files. Safe from any thread.

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace platform::ui {

// True when the picture's bytes are all it draws from: every reference (href, url()) points
// inside the document or is a data: URL, and nothing is imported or included. Only such pictures
// can be keyed by their bytes.
bool isSelfContainedSVG(std::string_view svg);

// The file name for `svg` drawn with its intrinsic size scaled to width x height pixels: a
// SHA-256 of the bytes, the intrinsic size, the format version and the drawing libraries'
// versions, then the pixel size.
std::string rasterCacheName(std::string_view svg, Size intrinsic, int width, int height);

// A new image surface with the pixels of `file`, or null when the file is absent or is not a
// valid picture of exactly width x height pixels.
cairo_surface_t* loadRaster(const std::filesystem::path& file, int width, int height);

// Writes the pixels of the image surface to `file` (creating its folder), atomically. Failures
// are silent: the cache is only an aid.
void storeRaster(const std::filesystem::path& file, cairo_surface_t* surface);

// The intrinsic sizes librsvg reads from vector pictures, kept the same way in a folder of their
// own: reading a size parses the whole document, and layout needs every picture's size whether or
// not its pixels are cached. The name is a SHA-256 of the bytes and librsvg's version; the file
// holds a 16-byte header (the magic "NVSZ", the format version, the CRC-32 of the two doubles
// that follow and a zero word) and the width and height as doubles, all in the machine's byte
// order.
std::string svgSizeCacheName(std::string_view svg);

// The size stored in `file`; none when the file is absent, not a regular file or not a valid
// record of a positive finite size.
std::optional<Size> loadSvgSize(const std::filesystem::path& file);

// Writes the size to `file` (creating its folder), atomically. Failures are silent.
void storeSvgSize(const std::filesystem::path& file, Size size);

// What the renderer lets the folder hold; a few dozen pictures at widget sizes are far less.
inline constexpr std::uintmax_t kRasterFolderBudget = std::uintmax_t{64} << 20;

// Keeps the pictures of `folder` within `budget` bytes: once they pass it, the least recently
// written go until three quarters of it are left (a picture still in use is simply drawn and
// stored again). Files written aside and older than an hour, left by a process that ended while
// writing, go too. Failures are silent.
void pruneRasters(const std::filesystem::path& folder, std::uintmax_t budget);

}  // namespace platform::ui
