#pragma once
// The backend of FontSet, for the renderer's own files only: the font map and the text layout
// helpers shared by the measurer and the player.

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/FontMap.h"
#include "platform/ui/Layout.h"
#include "platform/ui/render/FontSet.h"

namespace platform::ui {

// What a line of a layout covers across, in points from its origin: its logical extent and its
// ink together.
struct LineExtent {
  double left = 0, width = 0;
};
LineExtent drawnExtent(PangoLayoutLine* line);

struct FontSet::Impl {
  using Face = FontMap::Face;
  std::map<std::string, Face, std::less<>> faces;
  std::string systemFamily = "Inter";
  std::vector<std::string> fallbackFamilies;

  FcConfig* config = nullptr;
  PangoFontMap* fontMap = nullptr;
  PangoContext* context = nullptr;
  mutable std::mutex mutex;  // guards every use of the context and layouts made from it
  // What FontTextMeasurer measured so far, by text, style, width and line limit: layout asks
  // about the same texts again and again (each proposal, each entry). Guarded by `mutex`.
  mutable std::map<std::string, TextMetrics, std::less<>> measured;
  mutable size_t measuredBytes = 0;  // of the keys of `measured`
  // How each short text (laidOutWhole) of a style lays out with no wrap width and no line limit,
  // with the width of its widest line as the text library breaks lines (logical, in its units).
  // A request whose width holds every line and whose line limit holds their count lays out the
  // same. Guarded by `mutex`.
  struct UnwrappedText {
    TextMetrics metrics;
    int widestLogical = 0;
  };
  mutable std::map<std::string, UnwrappedText, std::less<>> unwrapped;
  mutable size_t unwrappedBytes = 0;  // of the keys of `unwrapped`
  // The ascent and descent of an empty line of each style (appendStyleKey), which every line box
  // starts from. Guarded by `mutex`.
  mutable std::map<std::string, std::pair<double, double>, std::less<>> emptyLines;
  // Code points handed to the text library so far, to count the work texts cost (tests and
  // benchmarks). Guarded by `mutex`.
  mutable size_t codePointsLaidOut = 0;
  // The packaged folder as the kernel names the files mapped from it (links resolved), ending in
  // a slash.
  std::string mappedFolder;
  // The packaged files large enough to have their pages released (releaseFontPages), by name.
  std::vector<std::string> largeFiles;
  // The large files the texts laid out so far were drawn from. Guarded by `mutex`.
  mutable std::vector<std::string> largeFilesLaidOut;

  // Gives back the resident pages of this process's read-only mappings of the packaged files
  // `names`. The shaper and the rasteriser each map a file they open, and read whole tables of it
  // when they open it (a Chinese face's character map, substitution and positioning tables and
  // glyph index: megabytes a weight, twice); afterwards a text reads a few pages of it. The pages
  // are the file's own and unchanged, so a later read maps them again from the page cache and
  // nothing drawn changes; a mapping that is writable (the shaper makes one so to mend a broken
  // table) and memory that is not a mapping of these files are left alone. Call with the mutex
  // held: a face closed by another drawing between reading the maps and giving the pages back
  // could leave its addresses to other memory.
  void releaseFontPages(const std::vector<std::string>& names) const;

  // A text laid out for measuring and drawing; owns its layout.
  //
  // Line boxes: a line is as tall as a line of the requested face (its ascent and descent,
  // line height multiple included) grown to hold the ink drawn on it. The fallback faces'
  // own line metrics (the Arabic face's are nearly twice the Latin face's) never count, so a text
  // keeps its height in every script while everything drawn stays inside it.
  struct LineBox {
    double baseline = 0;  // from the top of the text, in points
    double height = 0;
  };
  struct TextLayout {
    PangoLayout* layout = nullptr;
    bool truncated = false;      // lines were dropped or a line was cut, and an ellipsis shows it
    std::vector<LineBox> lines;  // one a line of the layout, in order
    double height = 0;           // of all lines and the spacing between them

    explicit TextLayout(PangoLayout* l) : layout(l) {}
    ~TextLayout() {
      if (layout) g_object_unref(layout);
    }
    TextLayout(TextLayout&& other) noexcept
        : layout(std::exchange(other.layout, nullptr)),
          truncated(other.truncated),
          lines(std::move(other.lines)),
          height(other.height) {}
    TextLayout& operator=(TextLayout&&) = delete;
  };

  // `text` laid out as TextDraw describes it (style, wrap width, line limit). Call with the mutex
  // held.
  //
  // Lines: paragraphs end at a line feed, a carriage return (CR LF counts once) and U+2029; a
  // U+2028 line separator breaks the line inside its paragraph; without a wrap width these are
  // the only breaks. The line limit counts every line of the whole text, whatever made it: the
  // first `maxLines` lines are kept as they broke and the last kept one ends in an ellipsis when
  // anything but white space was dropped after it.
  //
  // Direction: the text library's bidirectional algorithm lays every paragraph out from its own
  // base direction, the first strong character's (none: left to right); the layout itself stays
  // left to right. Each line's direction is pango_layout_line_get_resolved_direction().
  //
  // Length: only the part of a long text that can show reaches the text library (see
  // `shownPart`), so the work is bounded whatever the text's length; what is drawn, the line
  // limit's ellipsis and the metrics of every text that fits a canvas are those of the whole text.
  TextLayout makeLayout(std::string_view text, const TextStyle& style,
                        std::optional<double> wrapWidth, std::optional<int> maxLines) const;
  PangoFontDescription* description(const Font& font) const;
  // Whether makeLayout lays `text` out whole (it is short), whatever the width and line limit.
  static bool laidOutWhole(std::string_view text);
  // Every field of the style, the numbers by their bits (a total order, NaN included), appended
  // to `key`.
  static void appendStyleKey(std::string& key, const TextStyle& style);

  // What a laid-out text shows, in reading order, lines joined by line feeds: the kept text with
  // an ellipsis where lines were dropped or a line cut (without the direction marks makeLayout
  // adds).
  static std::string shownText(const TextLayout& laid);
  // The characters the layout draws with no face's glyph (as boxes), each once, in text order.
  static std::vector<uint32_t> missingCharacters(PangoLayout* layout);
  // Whether the run's face draws in colour (its glyphs are pictures, not outlines to fill).
  static bool isColourRun(const PangoGlyphItem* run);

  // The beginning of `text` that makeLayout lays out, and whether anything but white space
  // follows it. Call with the mutex held.
  //
  // Breaking a run without break opportunities into lines costs the text library the square of
  // the run's length, and no view shows more than a few hundred characters. So a text of more
  // than 256 code points is laid out in growing beginnings until one holds two whole lines past
  // the last line that can show, and is cut where the next line starts: the lines that can show
  // are the line limit's, else as many as the tallest canvas holds (a 1400-point square holds
  // every screen, the largest 1024 x 1366, and every widget; no view's lines are under 4 points
  // tall, so at most 350). Line breaking, shaping and bidirectional resolution of the lines shown
  // never look that far ahead. A beginning whose last line is twice as wide as the canvas already
  // ends the text there too, at a grapheme boundary, and so does a beginning of 16384 code points
  // (characters no face draws wide, such as joiners, by the thousand). A text cut so measures as
  // its beginning: without a line limit only the lines a canvas holds count in its height, and an
  // unwrapped line is as wide as the part of it kept.
  struct Shown {
    std::string text;
    bool restShowsInk = false;  // what was cut off holds more than white space and separators
  };
  Shown shownPart(std::string_view text, const TextStyle& style, std::optional<double> wrapWidth,
                  std::optional<int> maxLines) const;

 private:
  // `text` in `style`, wrapped at `wrapWidth` when there is one, with no line limit.
  PangoLayout* plainLayout(std::string_view text, const TextStyle& style,
                           std::optional<double> wrapWidth) const;
  // Fills the line boxes of `laid`.
  void placeLines(TextLayout& laid, const TextStyle& style) const;
  // Releases the pages of the large files `layout` is the first text to draw from, once their
  // faces are open (releaseFontPages). Call with the mutex held.
  void noteFilesLaidOut(PangoLayout* layout) const;
};

}  // namespace platform::ui
