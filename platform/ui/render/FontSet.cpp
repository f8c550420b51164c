#include "platform/ui/render/FontSet.h"

#include <cairo.h>
#include <fcntl.h>
#include <pango/pangofc-font.h>
#include <pango/pangofc-fontmap.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/foundation/CacheDirectory.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/FontMap.h"
#include "platform/ui/render/DrawingStack.h"
#include "platform/ui/render/FontSetImpl.h"
#include "platform/ui/render/RasterFileCache.h"

namespace platform::ui {
namespace {

std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Faces without outlines (the colour emoji face: pictures at one pixel size) scaled to the size
// asked for, the factor between the two in their matrix; without it the drawing library draws
// their pictures at the face's own pixel size.
constexpr std::string_view kBitmapScaling =
    "<match target=\"font\"><test name=\"outline\" compare=\"eq\"><bool>false</bool></test>"
    "<edit name=\"pixelsizefixupfactor\" mode=\"assign\"><divide>"
    "<name target=\"pattern\">pixelsize</name><name target=\"font\">pixelsize</name>"
    "</divide></edit></match>"
    "<match target=\"font\"><test name=\"outline\" compare=\"eq\"><bool>false</bool></test>"
    "<edit name=\"matrix\" mode=\"assign\"><times><name>matrix</name><matrix>"
    "<name>pixelsizefixupfactor</name><double>0</double><double>0</double>"
    "<name>pixelsizefixupfactor</name></matrix></times></edit>"
    "<edit name=\"size\" mode=\"assign\"><divide><name>size</name>"
    "<name>pixelsizefixupfactor</name></divide></edit></match>";

// Files from this size on have their pages released (FontSet::Impl::releaseFontPages): the Chinese
// and Korean faces (18 to 20 MB) and the colour emoji face (11 MB). The Latin and other faces
// (under 1 MB) are read whole by the first texts and would only be read again.
constexpr std::uintmax_t kLargeFontFile = 4 * 1024 * 1024;

std::filesystem::path cacheDirectory() {
  std::error_code ec;
  std::filesystem::path dir = platform::cacheDirectory("fontconfig");
  if (dir.empty()) dir = std::filesystem::temp_directory_path(ec) / "nivora" / "fontconfig";
  std::filesystem::create_directories(dir, ec);
  if (ec) dir = std::filesystem::temp_directory_path(ec) / "nivora-fontconfig";
  std::filesystem::create_directories(dir, ec);
  return dir;
}

// Holds an exclusive lock on a file of the cache folder while it lives: processes starting
// together build the font cache one after the other, the later ones reading what the first wrote.
class CacheLock {
 public:
  explicit CacheLock(const std::filesystem::path& directory)
      : fd_(::open((directory / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~CacheLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
  }
  CacheLock(const CacheLock&) = delete;
  CacheLock& operator=(const CacheLock&) = delete;

 private:
  int fd_;
};

}  // namespace

FontSet::FontSet(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FontSet::~FontSet() {
  if (impl_->context) g_object_unref(impl_->context);
  if (impl_->fontMap) g_object_unref(impl_->fontMap);
  // Drops this set's reference; the configuration lives on while it is the current one.
  if (impl_->config) FcConfigDestroy(impl_->config);
}

Expected<std::shared_ptr<const FontSet>> FontSet::load(const std::filesystem::path& directory) {
  auto impl = std::make_unique<Impl>();
  const std::filesystem::path mapFile = directory / "fonts.json";
  // The map names a few dozen faces; a file far larger is not one. Read from the disk, where the
  // font files it names are, whatever file system the program's own files are on.
  const Expected<std::string> text = realFileSystem().readFile(mapFile, 1024 * 1024);
  if (!text) return Error{"cannot read " + mapFile.string()};
  Expected<FontMap> map = parseFontMap(*text);
  if (!map) return Error{mapFile.string() + ": " + map.error()};
  for (const auto& file : map->files) {
    const auto path = directory / file;
    if (!std::filesystem::is_regular_file(path)) return Error{"missing font file " + path.string()};
  }
  // The text library asks for the generic family "emoji" for the emoji it finds (characters emoji
  // by default, the zodiac signs among them, and those U+FE0F asks to be): the emoji face serves
  // it, ahead of any face with a plain glyph for them.
  std::string rules(kBitmapScaling);
  if (!map->emojiFamily.empty()) {
    rules += "<alias binding=\"same\"><family>emoji</family><prefer><family>" +
             xmlEscaped(map->emojiFamily) + "</family></prefer></alias>";
  }
  std::error_code canonicalError;
  const std::filesystem::path mapped = std::filesystem::canonical(directory, canonicalError);
  if (!canonicalError) impl->mappedFolder = (mapped / "").string();
  for (const auto& file : map->files) {
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(directory / file, sizeError);
    if (!sizeError && size >= kLargeFontFile) impl->largeFiles.push_back(file);
  }
  impl->faces = std::move(map->faces);
  impl->systemFamily = std::move(map->systemFamily);
  impl->fallbackFamilies = std::move(map->fallbackFamilies);

  // A configuration holding only the packaged folder, with our own cache folder.
  const std::filesystem::path cache = cacheDirectory();
  const std::string xml = "<?xml version=\"1.0\"?><fontconfig><dir>" +
                          xmlEscaped(std::filesystem::absolute(directory).string()) +
                          "</dir><cachedir>" + xmlEscaped(cache.string()) + "</cachedir>" + rules +
                          "</fontconfig>";
  const CacheLock lock(cache);
  FcConfig* config = FcConfigCreate();
  if (!config ||
      !FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                      FcTrue) ||
      !FcConfigBuildFonts(config)) {
    if (config) FcConfigDestroy(config);
    return Error{"cannot build the font configuration for " + directory.string()};
  }
  std::vector<std::string> families = impl->fallbackFamilies;
  families.push_back(impl->systemFamily);
  for (const auto& [name, face] : impl->faces) families.push_back(face.family);
  // Only the faces of the families the map names stay in the set: a collection file's other faces
  // (the Japanese, Korean and traditional Chinese faces beside Noto Sans CJK SC, with the same
  // characters) would only make every fallback search longer. (The font library's own way,
  // <selectfont>, leaks the patterns it parses.)
  if (FcFontSet* all = FcConfigGetFonts(config, FcSetSystem)) {
    int kept = 0;
    for (int i = 0; i < all->nfont; ++i) {
      bool named = false;
      FcChar8* family = nullptr;
      for (int n = 0;
           !named && FcPatternGetString(all->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
           ++n) {
        named = std::find(families.begin(), families.end(),
                          reinterpret_cast<const char*>(family)) != families.end();
      }
      if (named) {
        all->fonts[kept++] = all->fonts[i];
      } else {
        FcPatternDestroy(all->fonts[i]);
      }
    }
    all->nfont = kept;
  }
  // A family no packaged file has would be skipped silently by the text library.
  for (const std::string& family : families) {
    FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString,
                                        reinterpret_cast<const FcChar8*>(family.c_str()), nullptr);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* found = FcFontList(config, pattern, objects);
    const bool known = found && found->nfont > 0;
    if (found) FcFontSetDestroy(found);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!known) {
      FcConfigDestroy(config);
      return Error{mapFile.string() + ": no packaged file has the family \"" + family + "\""};
    }
  }
  // Every fontconfig user in the process (the drawing library too) sees only this set.
  FcConfigSetCurrent(config);
  impl->config = config;

  impl->fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (!impl->fontMap || !PANGO_IS_FC_FONT_MAP(impl->fontMap)) {
    return Error{"the text library has no fontconfig font map"};
  }
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(impl->fontMap), config);
  impl->context = pango_font_map_create_context(impl->fontMap);
  // Unhinted outlines and metrics: sizes scale linearly and match at every drawing scale.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(impl->context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(impl->context, FALSE);
  pango_context_set_language(impl->context, pango_language_from_string("en"));
  return std::shared_ptr<const FontSet>(new FontSet(std::move(impl)));
}

std::shared_ptr<const FontSet> FontSet::shared() {
  static const std::shared_ptr<const FontSet> set = [] {
    auto loaded = load(drawingHost().resourcesDirectory() / "Fonts");
    if (!loaded) {
      std::cerr << "fonts: " << loaded.error() << "\n";
      return std::shared_ptr<const FontSet>();
    }
    return *loaded;
  }();
  return set;
}

PangoFontDescription* FontSet::Impl::description(const Font& font) const {
  std::string family = systemFamily;
  int weight = static_cast<int>(font.weight);
  if (!font.faceName.empty()) {
    if (auto it = faces.find(font.faceName); it != faces.end()) {
      family = it->second.family;
      weight = it->second.weight;
    } else {
      weight = 400;
    }
  }
  for (const auto& fallback : fallbackFamilies) family += "," + fallback;
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, family.c_str());
  pango_font_description_set_weight(d, static_cast<PangoWeight>(weight));
  pango_font_description_set_absolute_size(
      d, std::max(0.01, std::isfinite(font.size) ? font.size : 0.01) * PANGO_SCALE);
  return d;
}

std::string FontSet::describe(const Font& font) const {
  PangoFontDescription* d = impl_->description(font);
  char* text = pango_font_description_to_string(d);
  std::string out = text;
  g_free(text);
  pango_font_description_free(d);
  return out;
}

bool FontSet::hasFace(std::string_view faceName) const {
  return impl_->faces.find(faceName) != impl_->faces.end();
}

size_t FontSet::codePointsLaidOut() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->codePointsLaidOut;
}

int FontSet::unknownGlyphs(std::string_view text, const Font& font) const {
  std::lock_guard lock(impl_->mutex);
  const Impl::TextLayout laid =
      impl_->makeLayout(text, TextStyle{font, 0}, std::nullopt, std::nullopt);
  return pango_layout_get_unknown_glyphs_count(laid.layout);
}

namespace {

// Calls `visit` with the path of the file of each run of `layout` drawn from a file, in run order.
template <typename Visit>
void forEachRunFile(PangoLayout* layout, Visit visit) {
  for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
    for (GSList* r = static_cast<PangoLayoutLine*>(l->data)->runs; r; r = r->next) {
      PangoFont* runFont = static_cast<PangoGlyphItem*>(r->data)->item->analysis.font;
      if (!runFont || !PANGO_IS_FC_FONT(runFont)) continue;
      FcChar8* file = nullptr;
      if (FcPatternGetString(pango_fc_font_get_pattern(PANGO_FC_FONT(runFont)), FC_FILE, 0,
                             &file) == FcResultMatch) {
        visit(std::string_view(reinterpret_cast<const char*>(file)));
      }
    }
  }
}

}  // namespace

std::vector<std::string> FontSet::filesUsed(std::string_view text, const Font& font) const {
  std::lock_guard lock(impl_->mutex);
  const Impl::TextLayout laid =
      impl_->makeLayout(text, TextStyle{font, 0}, std::nullopt, std::nullopt);
  std::vector<std::string> files;
  forEachRunFile(laid.layout, [&](std::string_view file) {
    std::string name = std::filesystem::path(file).filename().string();
    if (std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
  });
  return files;
}

void FontSet::Impl::noteFilesLaidOut(PangoLayout* layout) const {
  if (largeFiles.empty()) return;
  std::vector<std::string> opened;
  forEachRunFile(layout, [&](std::string_view file) {
    const std::string_view name = file.substr(file.rfind('/') + 1);
    if (std::find(largeFiles.begin(), largeFiles.end(), name) != largeFiles.end() &&
        std::find(largeFilesLaidOut.begin(), largeFilesLaidOut.end(), name) ==
            largeFilesLaidOut.end()) {
      largeFilesLaidOut.emplace_back(name);
      opened.emplace_back(name);
    }
  });
  releaseFontPages(opened);
}

void FontSet::Impl::releaseFontPages(const std::vector<std::string>& names) const {
  if (mappedFolder.empty() || names.empty()) return;
  std::ifstream maps("/proc/self/maps");
  const auto pageSize = static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
  std::string line;
  while (std::getline(maps, line)) {
    // "start-end perms offset device inode path": the path first, as few lines are of these files.
    const size_t pathAt = line.find(mappedFolder);
    if (pathAt == std::string::npos || pathAt == 0 || line[pathAt - 1] != ' ' ||
        std::find(names.begin(), names.end(),
                  std::string_view(line).substr(pathAt + mappedFolder.size())) == names.end()) {
      continue;
    }
    unsigned long start = 0, end = 0;
    char perms[8] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %7s", &start, &end, perms) != 3 ||
        std::string_view(perms) != "r--p" || start % pageSize != 0 || end <= start) {
      continue;
    }
    madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
  }
}

PangoLayout* FontSet::Impl::plainLayout(std::string_view text, const TextStyle& style,
                                        std::optional<double> wrapWidth) const {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* d = description(style.font);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  codePointsLaidOut += utf8CodePointCount(text);
  PangoAttrList* attributes = pango_attr_list_new();
  // A word broken between characters gets no hyphen, as on the phone.
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  if (style.tracking != 0 && std::isfinite(style.tracking)) {
    pango_attr_list_insert(
        attributes, pango_attr_letter_spacing_new(static_cast<int>(style.tracking * PANGO_SCALE)));
  }
  if (style.lineHeightMultiple > 0 && std::isfinite(style.lineHeightMultiple)) {
    pango_attr_list_insert(attributes, pango_attr_line_height_new(style.lineHeightMultiple));
  }
  if (style.font.monospacedDigits) {
    pango_attr_list_insert(attributes, pango_attr_font_features_new("tnum 1"));
  }
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  if (wrapWidth) {
    pango_layout_set_width(layout,
                           static_cast<int>(std::floor(std::max(0.0, *wrapWidth) * PANGO_SCALE)));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  return layout;
}

namespace {

// The length of a line or paragraph separator at the start of `text` (0: none).
size_t separatorAt(std::string_view text) {
  if (text.empty()) return 0;
  if (text[0] == '\n' || text[0] == '\r' || text[0] == '\v' || text[0] == '\f') return 1;
  if (text.starts_with("\u2028") || text.starts_with("\u2029")) return 3;
  if (text.starts_with("\u0085")) return 2;
  return 0;
}

// The length of `text` without the white space and separators ending it.
size_t trimmedLength(std::string_view text) {
  size_t end = text.size();
  for (;;) {
    if (end >= 1 &&
        (text[end - 1] == ' ' || text[end - 1] == '\t' || separatorAt(text.substr(end - 1)) == 1)) {
      end -= 1;
    } else if (end >= 2 && separatorAt(text.substr(end - 2)) == 2) {
      end -= 2;
    } else if (end >= 3 && separatorAt(text.substr(end - 3)) == 3) {
      end -= 3;
    } else {
      return end;
    }
  }
}

// Where the line starting at `from` ends without wrapping: at the next separator or the end.
size_t hardLineEnd(std::string_view text, size_t from) {
  for (size_t i = from; i < text.size(); ++i) {
    if (separatorAt(text.substr(i)) > 0) return i;
  }
  return text.size();
}

// Where a text stops mattering; see FontSet::Impl::shownPart.
constexpr double kLargestCanvas = 1400;  // points, either way
constexpr long kMostLinesShown = 350;    // lines of at least 4 points in kLargestCanvas
constexpr long kLinesPastShown = 2;
constexpr size_t kAlwaysWhole = 256;  // code points
constexpr size_t kMostCodePoints = 16384;

}  // namespace

bool FontSet::Impl::laidOutWhole(std::string_view text) {
  return utf8PrefixBytes(text, kAlwaysWhole) == text.size();
}

FontSet::Impl::Shown FontSet::Impl::shownPart(std::string_view text, const TextStyle& style,
                                              std::optional<double> wrapWidth,
                                              std::optional<int> maxLines) const {
  Shown shown;
  size_t take = kAlwaysWhole;
  size_t end = utf8PrefixBytes(text, take);
  if (end == text.size()) {
    shown.text = text;
    return shown;
  }
  long lines = kMostLinesShown;
  if (maxLines) {
    lines = std::max(1, *maxLines);
  } else {
    // An empty line is as short as a line of the style gets (a smaller line height multiple
    // shortens the lines that hold text).
    PangoLayout* empty = plainLayout("", style, std::nullopt);
    PangoRectangle logical;
    pango_layout_get_extents(empty, nullptr, &logical);
    g_object_unref(empty);
    double height = static_cast<double>(logical.height) / PANGO_SCALE;
    if (style.lineHeightMultiple > 0 && style.lineHeightMultiple < 1) {
      height *= style.lineHeightMultiple;
    }
    if (height > kLargestCanvas / kMostLinesShown) {
      lines = static_cast<long>(std::ceil(kLargestCanvas / height));
    }
  }
  const long enough = lines + kLinesPastShown;
  for (;;) {
    PangoLayout* layout = plainLayout(text.substr(0, end), style, wrapWidth);
    // Offsets index the layout's own copy (bytes that are not UTF-8 never reach it).
    const std::string_view laid = pango_layout_get_text(layout);
    const long count = pango_layout_get_line_count(layout);
    std::optional<size_t> cut;
    if (count > enough) {
      cut = static_cast<size_t>(pango_layout_get_line_readonly(layout, enough)->start_index);
    } else {
      PangoRectangle logical;
      pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, count - 1), nullptr,
                                    &logical);
      if (static_cast<double>(logical.width) / PANGO_SCALE >= 2 * kLargestCanvas ||
          take >= kMostCodePoints) {
        // At the last grapheme boundary before the end: the end itself may split a cluster.
        int n = 0;
        const PangoLogAttr* attributes = pango_layout_get_log_attrs_readonly(layout, &n);
        int at = n - 2;
        while (at > 0 && !attributes[at].is_cursor_position) --at;
        cut = at > 0 ? static_cast<size_t>(g_utf8_offset_to_pointer(laid.data(), at) - laid.data())
                     : laid.size();
      }
    }
    if (cut) {
      *cut = std::min(*cut, laid.size());
      shown.text = laid.substr(0, *cut);
      shown.restShowsInk =
          trimmedLength(laid.substr(*cut)) > 0 || trimmedLength(text.substr(end)) > 0;
      g_object_unref(layout);
      return shown;
    }
    g_object_unref(layout);
    // Towards the lines needed, at the rate this beginning broke, growing two to four times.
    const double rate = static_cast<double>(enough) / static_cast<double>(std::max(1L, count));
    take =
        std::min(static_cast<size_t>(static_cast<double>(take) * std::clamp(1.25 * rate, 2.0, 4.0)),
                 kMostCodePoints);
    end = utf8PrefixBytes(text, take);
    if (end == text.size()) {
      shown.text = text;
      return shown;
    }
  }
}

FontSet::Impl::TextLayout FontSet::Impl::makeLayout(std::string_view text, const TextStyle& style,
                                                    std::optional<double> wrapWidth,
                                                    std::optional<int> maxLines) const {
  const Shown shown = shownPart(text, style, wrapWidth, maxLines);
  TextLayout out(plainLayout(shown.text, style, wrapWidth));
  // The text library limits lines per paragraph (a negative height), so the limit over the whole
  // text is kept here. The first lines are laid out again as they broke, each as a paragraph of
  // its own pinned to its paragraph's direction by a mark; the last kept one runs on to its
  // paragraph's end (cut at the width with an ellipsis), and an ellipsis follows it when more
  // lines were dropped.
  const int limit = maxLines ? std::max(1, *maxLines) : 0;
  if (!maxLines || pango_layout_get_line_count(out.layout) <= limit) {
    placeLines(out, style);
    noteFilesLaidOut(out.layout);
    return out;
  }
  // The lines index the layout's own copy (bytes that are not UTF-8 never reach it).
  const std::string source = pango_layout_get_text(out.layout);
  text = source;
  std::string kept;
  size_t keptEnd = 0;  // in `text`
  for (int i = 0; i < limit; ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(out.layout, i);
    const size_t start = std::min(static_cast<size_t>(line->start_index), text.size());
    keptEnd = i + 1 < limit
                  ? std::min(start + static_cast<size_t>(std::max(0, line->length)), text.size())
                  : hardLineEnd(text, start);
    const std::string_view piece = text.substr(start, keptEnd - start);
    kept += pango_layout_line_get_resolved_direction(line) == PANGO_DIRECTION_RTL
                ? "\u200F"   // right-to-left mark
                : "\u200E";  // left-to-right mark
    kept += piece.substr(0, trimmedLength(piece));
    if (i + 1 < limit) kept += '\n';
  }
  const bool dropped = trimmedLength(text.substr(keptEnd)) > 0 || shown.restShowsInk;
  if (dropped) kept += "\u2026";
  g_object_unref(out.layout);
  out.layout = plainLayout(kept, style, wrapWidth);
  if (wrapWidth) {
    pango_layout_set_ellipsize(out.layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_height(out.layout, -1);
  }
  out.truncated = dropped || pango_layout_is_ellipsized(out.layout);
  placeLines(out, style);
  noteFilesLaidOut(out.layout);
  return out;
}

LineExtent drawnExtent(PangoLayoutLine* line) {
  PangoRectangle ink, logical;
  pango_layout_line_get_extents(line, &ink, &logical);
  int left = logical.x, right = logical.x + logical.width;
  if (ink.width > 0 && ink.height > 0) {
    left = std::min(left, ink.x);
    right = std::max(right, ink.x + ink.width);
  }
  return {static_cast<double>(left) / PANGO_SCALE, static_cast<double>(right - left) / PANGO_SCALE};
}

void FontSet::Impl::appendStyleKey(std::string& key, const TextStyle& style) {
  key += style.font.faceName;
  key.push_back('\0');
  for (const double number :
       {style.font.size, style.tracking, style.lineSpacing, style.lineHeightMultiple}) {
    key += std::to_string(std::bit_cast<uint64_t>(number));
    key.push_back(',');
  }
  key += std::to_string(static_cast<int>(style.font.weight));
  key.push_back(style.font.monospacedDigits ? 'm' : 'p');
}

void FontSet::Impl::placeLines(TextLayout& laid, const TextStyle& style) const {
  // A line of the requested face: an empty layout takes its metrics from the first family. The
  // same for every text of the style, so laid out once.
  std::string key;
  appendStyleKey(key, style);
  auto empty = emptyLines.find(key);
  if (empty == emptyLines.end()) {
    PangoLayout* layout = plainLayout("", style, std::nullopt);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double above = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    const double below = static_cast<double>(logical.height) / PANGO_SCALE - above;
    g_object_unref(layout);
    if (emptyLines.size() >= 4096) emptyLines.clear();
    empty = emptyLines.emplace(std::move(key), std::pair{above, below}).first;
  }
  const auto [ascent, descent] = empty->second;
  const double spacing =
      style.lineSpacing > 0 && std::isfinite(style.lineSpacing) ? style.lineSpacing : 0;
  laid.lines.clear();
  double y = 0;
  for (GSList* l = pango_layout_get_lines_readonly(laid.layout); l; l = l->next) {
    PangoRectangle ink;
    pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(l->data), &ink, nullptr);
    double above = ascent, below = descent;
    if (ink.width > 0 && ink.height > 0) {  // ink.y is from the baseline, up negative
      above = std::max(above, -static_cast<double>(ink.y) / PANGO_SCALE);
      below = std::max(below, static_cast<double>(ink.y + ink.height) / PANGO_SCALE);
    }
    if (!laid.lines.empty()) y += spacing;
    laid.lines.push_back({y + above, above + below});
    y += above + below;
  }
  laid.height = y;
}

std::string FontSet::Impl::shownText(const TextLayout& laid) {
  const std::string_view text = pango_layout_get_text(laid.layout);
  std::string shown;
  for (GSList* l = pango_layout_get_lines_readonly(laid.layout); l; l = l->next) {
    if (!shown.empty()) shown += '\n';
    std::vector<const PangoItem*> items;
    for (GSList* r = static_cast<PangoLayoutLine*>(l->data)->runs; r; r = r->next) {
      items.push_back(static_cast<PangoGlyphItem*>(r->data)->item);
    }
    // Runs come in visual order; the ellipsis run stands for the characters it hides.
    std::sort(items.begin(), items.end(),
              [](const PangoItem* a, const PangoItem* b) { return a->offset < b->offset; });
    for (const PangoItem* item : items) {
      if (item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) {
        shown += "\u2026";
        continue;
      }
      const size_t at = std::min(static_cast<size_t>(std::max(0, item->offset)), text.size());
      shown += text.substr(
          at, std::min(static_cast<size_t>(std::max(0, item->length)), text.size() - at));
    }
  }
  for (const std::string_view mark : {"\u200E", "\u200F"}) {
    for (size_t at = shown.find(mark); at != std::string::npos; at = shown.find(mark, at)) {
      shown.erase(at, mark.size());
    }
  }
  return shown;
}

std::vector<uint32_t> FontSet::Impl::missingCharacters(PangoLayout* layout) {
  std::vector<uint32_t> missing;
  for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
    for (GSList* r = static_cast<PangoLayoutLine*>(l->data)->runs; r; r = r->next) {
      const PangoGlyphString* glyphs = static_cast<PangoGlyphItem*>(r->data)->glyphs;
      for (int i = 0; i < glyphs->num_glyphs; ++i) {
        const PangoGlyph glyph = glyphs->glyphs[i].glyph;
        if (!(glyph & PANGO_GLYPH_UNKNOWN_FLAG)) continue;
        const uint32_t c = glyph & ~PANGO_GLYPH_UNKNOWN_FLAG;
        if (std::find(missing.begin(), missing.end(), c) == missing.end()) missing.push_back(c);
      }
    }
  }
  return missing;
}

bool FontSet::Impl::isColourRun(const PangoGlyphItem* run) {
  PangoFont* font = run->item->analysis.font;
  if (!font || !PANGO_IS_FC_FONT(font)) return false;
  FcBool colour = FcFalse;
  return FcPatternGetBool(pango_fc_font_get_pattern(PANGO_FC_FONT(font)), FC_COLOR, 0, &colour) ==
             FcResultMatch &&
         colour;
}

}  // namespace platform::ui
