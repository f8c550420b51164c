#include "platform/bundle/AssetCatalog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>

#include "platform/bundle/Bundle.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Format = AssetCatalog::Asset::Format;

struct Extension {
  std::string_view suffix;
  Format format;
};

// In order of preference: vector first.
constexpr std::array<Extension, 5> kExtensions = {{{".svg", Format::svg},
                                                   {".png", Format::png},
                                                   {".jpg", Format::jpeg},
                                                   {".jpeg", Format::jpeg},
                                                   {".webp", Format::webp}}};

// The root element of an SVG must start within this many bytes.
constexpr size_t kSvgHeadLimit = 64 * 1024;
// Larger sizes are taken as damage rather than pictures.
constexpr double kMaxDimension = 1e6;

struct Size {
  double width = 0;
  double height = 0;
};

bool usable(double v) { return std::isfinite(v) && v > 0 && v <= kMaxDimension; }

std::optional<Size> usableSize(double width, double height) {
  if (!usable(width) || !usable(height)) return std::nullopt;
  return Size{width, height};
}

bool isPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

std::string readHead(const fs::path& file, size_t limit) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string bytes(limit, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(limit));
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

uint32_t bigEndian(std::string_view b, size_t at, size_t count) {
  uint32_t v = 0;
  for (size_t i = 0; i < count; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

uint32_t littleEndian(std::string_view b, size_t at, size_t count) {
  uint32_t v = 0;
  for (size_t i = count; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// --- SVG: the root element's attributes, read with a small forward scanner. -------------------

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// One number at the start of s (SVG number syntax; a leading "+" allowed); advances s past it.
std::optional<double> takeNumber(std::string_view& s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  s.remove_prefix(static_cast<size_t>(end - s.data()));
  return value;
}

// An absolute length: a number, optionally in "px" (user units, one a point).
std::optional<double> parseLength(std::string_view text) {
  text = trim(text);
  auto value = takeNumber(text);
  if (!value || !(text.empty() || text == "px")) return std::nullopt;
  return value;
}

std::optional<Size> parseViewBox(std::string_view text) {
  std::array<double, 4> v{};
  for (size_t i = 0; i < v.size(); ++i) {
    text = trim(text);
    if (i > 0 && !text.empty() && text.front() == ',') text = trim(text.substr(1));
    auto n = takeNumber(text);
    if (!n) return std::nullopt;
    v[i] = *n;
  }
  if (!trim(text).empty()) return std::nullopt;
  return usableSize(v[2], v[3]);
}

struct SvgRoot {
  std::optional<std::string_view> width, height, viewBox;
};

// Skips the prolog (BOM, XML declaration, processing instructions, comments, doctype with an
// internal subset) and reads the attributes of the first element, which must be <svg>.
std::optional<SvgRoot> readSvgRoot(std::string_view t) {
  size_t i = t.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  auto startsWith = [&](std::string_view p) { return t.substr(i, p.size()) == p; };
  auto skipSpace = [&] {
    while (i < t.size() && isSpace(t[i])) ++i;
  };
  for (;;) {
    skipSpace();
    if (startsWith("<?") || startsWith("<!--")) {
      const std::string_view close = startsWith("<?") ? "?>" : "-->";
      const size_t end = t.find(close, i + 2);
      if (end == std::string_view::npos) return std::nullopt;
      i = end + close.size();
    } else if (startsWith("<!")) {
      int depth = 0;
      char quote = 0;
      for (i += 2; i < t.size(); ++i) {
        const char c = t[i];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          ++depth;
        } else if (c == ']') {
          --depth;
        } else if (c == '>' && depth <= 0) {
          break;
        }
      }
      if (i >= t.size()) return std::nullopt;
      ++i;
    } else {
      break;
    }
  }
  if (!startsWith("<")) return std::nullopt;
  ++i;
  const size_t nameStart = i;
  while (i < t.size() && !isSpace(t[i]) && t[i] != '>' && t[i] != '/') ++i;
  const std::string_view element = t.substr(nameStart, i - nameStart);
  if (element != "svg" && !(element.size() > 4 && element.substr(element.size() - 4) == ":svg"))
    return std::nullopt;

  SvgRoot root;
  for (;;) {
    skipSpace();
    if (i >= t.size()) return std::nullopt;  // the start tag never closes
    if (t[i] == '>' || startsWith("/>")) break;
    const size_t attrStart = i;
    while (i < t.size() && !isSpace(t[i]) && t[i] != '=' && t[i] != '>' && t[i] != '/') ++i;
    const std::string_view attr = t.substr(attrStart, i - attrStart);
    skipSpace();
    if (attr.empty() || i >= t.size() || t[i] != '=') return std::nullopt;
    ++i;
    skipSpace();
    if (i >= t.size() || (t[i] != '"' && t[i] != '\'')) return std::nullopt;
    const size_t close = t.find(t[i], i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view value = t.substr(i + 1, close - i - 1);
    i = close + 1;
    std::optional<std::string_view>* slot = attr == "width"     ? &root.width
                                            : attr == "height"  ? &root.height
                                            : attr == "viewBox" ? &root.viewBox
                                                                : nullptr;
    if (slot != nullptr && !*slot) *slot = value;  // the first of duplicates counts
  }
  return root;
}

std::optional<Size> svgSize(const fs::path& file) {
  const std::string head = readHead(file, kSvgHeadLimit);
  const auto root = readSvgRoot(head);
  if (!root) return std::nullopt;
  const auto width = root->width ? parseLength(*root->width) : std::nullopt;
  const auto height = root->height ? parseLength(*root->height) : std::nullopt;
  const auto box = root->viewBox ? parseViewBox(*root->viewBox) : std::nullopt;
  if (width && height) return usableSize(*width, *height);
  if (box && width) return usableSize(*width, *width * box->height / box->width);
  if (box && height) return usableSize(*height * box->width / box->height, *height);
  return box;
}

// --- Raster headers. ----------------------------------------------------------------------------

std::optional<Size> pngSize(const fs::path& file) {
  const std::string b = readHead(file, 24);
  if (b.size() < 24 || std::string_view(b).substr(0, 8) != "\x89PNG\r\n\x1A\n" ||
      std::string_view(b).substr(12, 4) != "IHDR")
    return std::nullopt;
  const uint32_t w = bigEndian(b, 16, 4);
  const uint32_t h = bigEndian(b, 20, 4);
  if (w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return std::nullopt;
  return usableSize(w, h);
}

// Walks the marker segments up to the first start-of-frame.
std::optional<Size> jpegSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  auto take = [&](size_t n) -> std::optional<std::string> {
    std::string b(n, '\0');
    if (!in.read(b.data(), static_cast<std::streamsize>(n))) return std::nullopt;
    return b;
  };
  const auto soi = take(2);
  if (!soi || *soi != "\xFF\xD8") return std::nullopt;
  for (int segments = 0; segments < 4096; ++segments) {
    auto byte = take(1);
    if (!byte || static_cast<unsigned char>((*byte)[0]) != 0xFF) return std::nullopt;
    unsigned marker = 0xFF;
    while (marker == 0xFF) {  // fill bytes
      byte = take(1);
      if (!byte) return std::nullopt;
      marker = static_cast<unsigned char>((*byte)[0]);
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame
    const auto length = take(2);
    if (!length) return std::nullopt;
    const uint32_t size = bigEndian(*length, 0, 2);
    if (size < 2) return std::nullopt;
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      const auto header = take(5);
      if (!header || size < 7) return std::nullopt;
      return usableSize(bigEndian(*header, 3, 2), bigEndian(*header, 1, 2));
    }
    in.seekg(size - 2, std::ios::cur);
  }
  return std::nullopt;
}

std::optional<Size> webpSize(const fs::path& file) {
  const std::string b = readHead(file, 30);
  const std::string_view v(b);
  if (b.size() < 30 || v.substr(0, 4) != "RIFF" || v.substr(8, 4) != "WEBP") return std::nullopt;
  const std::string_view chunk = v.substr(12, 4);
  if (chunk == "VP8 ") {
    if (v.substr(23, 3) != "\x9D\x01\x2A") return std::nullopt;
    return usableSize(littleEndian(b, 26, 2) & 0x3FFF, littleEndian(b, 28, 2) & 0x3FFF);
  }
  if (chunk == "VP8L") {
    if (static_cast<unsigned char>(b[20]) != 0x2F) return std::nullopt;
    const uint32_t bits = littleEndian(b, 21, 4);
    return usableSize((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  }
  if (chunk == "VP8X")
    return usableSize(littleEndian(b, 24, 3) + 1.0, littleEndian(b, 27, 3) + 1.0);
  return std::nullopt;
}

std::optional<Size> intrinsicSize(const fs::path& file, Format format) {
  switch (format) {
    case Format::svg:
      return svgSize(file);
    case Format::png:
      return pngSize(file);
    case Format::jpeg:
      return jpegSize(file);
    case Format::webp:
      return webpSize(file);
  }
  return std::nullopt;
}

// The regular files of the folder by exact file name (the comparison is ours, so lookups are
// case-sensitive whatever the file system does).
std::set<std::string> listFileNames(const fs::path& directory, std::error_code& ec) {
  std::set<std::string> names;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError)) names.insert(it->path().filename().string());
  }
  return names;
}

// The same, listed once per process and folder: packaged pictures do not come and go while a
// program runs. A folder that cannot be listed (yet) is tried again at the next call. Bounded;
// past the bound the cache starts over (listings handed out stay valid).
std::shared_ptr<const std::set<std::string>> fileNames(const fs::path& directory) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const std::set<std::string>>> listings;
  constexpr size_t kMaxFolders = 64;
  const std::string key = directory.string();
  {
    std::lock_guard lock(mutex);
    if (auto found = listings.find(key); found != listings.end()) return found->second;
  }
  std::error_code ec;
  auto names = std::make_shared<const std::set<std::string>>(listFileNames(directory, ec));
  if (ec) return names;
  std::lock_guard lock(mutex);
  if (listings.size() >= kMaxFolders) listings.clear();
  return listings.emplace(key, std::move(names)).first->second;
}

std::optional<AssetCatalog::Asset> assetAmong(const fs::path& directory,
                                              const std::set<std::string>& files,
                                              std::string_view name) {
  if (!isPlainName(name)) return std::nullopt;
  for (const Extension& ext : kExtensions) {
    std::string fileName = std::string(name) + std::string(ext.suffix);
    if (files.count(fileName) == 0) continue;
    fs::path file = directory / fileName;
    if (const auto size = intrinsicSize(file, ext.format))
      return AssetCatalog::Asset{std::string(name), std::move(file), ext.format, size->width,
                                 size->height};
  }
  return std::nullopt;
}

}  // namespace

AssetCatalog AssetCatalog::main() { return AssetCatalog(Bundle::resourcesDirectory() / "Assets"); }

std::optional<AssetCatalog::Asset> AssetCatalog::asset(std::string_view name) const {
  if (!isPlainName(name)) return std::nullopt;
  return assetAmong(directory_, *fileNames(directory_), name);
}

std::vector<std::string> AssetCatalog::names() const {
  const auto listed = fileNames(directory_);
  const std::set<std::string>& files = *listed;
  std::set<std::string> stems;
  for (const std::string& file : files) {
    for (const Extension& ext : kExtensions) {
      if (file.size() > ext.suffix.size() &&
          std::string_view(file).substr(file.size() - ext.suffix.size()) == ext.suffix)
        stems.insert(file.substr(0, file.size() - ext.suffix.size()));
    }
  }
  std::vector<std::string> names;
  for (const std::string& stem : stems)
    if (assetAmong(directory_, files, stem)) names.push_back(stem);
  return names;
}

}  // namespace platform
