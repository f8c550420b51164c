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

#include "platform/ui/Layout.h"
#include "platform/ui/render/FontSet.h"

namespace platform::ui {

struct FontSet::Impl {
  struct Face {
    std::string family;
    int weight = 400;
  };
  std::map<std::string, Face, std::less<>> faces;
  std::string systemFamily = "Inter";
  std::vector<std::string> fallbackFamilies;

  FcConfig* config = nullptr;
  PangoFontMap* fontMap = nullptr;
  PangoContext* context = nullptr;
  mutable std::mutex mutex;  // guards every use of the context and layouts made from it

  // A text laid out for measuring and drawing; owns its layout.
  struct TextLayout {
    PangoLayout* layout = nullptr;
    bool truncated = false;  // lines were dropped or a line was cut, and an ellipsis shows it

    explicit TextLayout(PangoLayout* l) : layout(l) {}
    ~TextLayout() {
      if (layout) g_object_unref(layout);
    }
    TextLayout(TextLayout&& other) noexcept
        : layout(std::exchange(other.layout, nullptr)), truncated(other.truncated) {}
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
  TextLayout makeLayout(std::string_view text, const TextStyle& style,
                        std::optional<double> wrapWidth, std::optional<int> maxLines) const;
  PangoFontDescription* description(const Font& font) const;

 private:
  // `text` in `style`, wrapped at `wrapWidth` when there is one, with no line limit.
  PangoLayout* plainLayout(std::string_view text, const TextStyle& style,
                           std::optional<double> wrapWidth) const;
};

}  // namespace platform::ui
