#pragma once
// The application font set: the packaged font files named by the face-name map
// "<resources>/Fonts/fonts.json", and nothing of the system's fonts or font configuration.
// Font discovery results are cached in "$XDG_CACHE_HOME/nivora/fontconfig" (else
// ~/.cache/nivora/fontconfig; a temporary folder when neither is writable), so start-up reads
// only the packaged folder's cache after the first run.
//
// Thread-safety: shared() is built once, on first use, and immutable afterwards; text layout
// through it is serialised by the measurer and the player (the text library's font map is not
// safe for concurrent use).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Expected.h"
#include "platform/ui/Font.h"

namespace platform::ui {

class FontSet {
 public:
  // Loads the map and the files of `fontsDirectory`; an error when the map is missing or
  // malformed or a file it names cannot be read.
  static Expected<std::shared_ptr<const FontSet>> load(const std::filesystem::path& fontsDirectory);

  // The packaged set (Bundle::resourcesDirectory() / "Fonts"), loaded once; none with the reason
  // printed once to standard error when it cannot be loaded (texts then measure as empty).
  static std::shared_ptr<const FontSet> shared();

  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // The text library's description ("Inter, WenQuanYi Micro Hei 600") of a font request: a known
  // face name gives its family and weight, the system face the system family in the request's
  // weight, an unknown name the regular system face. For tests and logs.
  std::string describe(const Font& font) const;

  // Whether a packaged face has that name ("Roobert-SemiBold").
  bool hasFace(std::string_view faceName) const;

  // How many characters of `text` no face of the set can draw in `font` (shown as boxes), in the
  // part of a long text that can show.
  int unknownGlyphs(std::string_view text, const Font& font = Font::body()) const;

  // The files of the packaged faces ("NotoSansHebrew-Bold.ttf") that draw `text` in `font`, in
  // the order their runs come in the text (the part that can show), each once. For tests and logs.
  std::vector<std::string> filesUsed(std::string_view text, const Font& font) const;

  // How many code points this set has handed to the text library so far: the work its texts
  // cost, for tests and benchmarks.
  size_t codePointsLaidOut() const;

  struct Impl;
  const Impl& impl() const { return *impl_; }

 private:
  explicit FontSet(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::ui
