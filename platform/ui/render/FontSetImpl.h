#pragma once
// The backend of FontSet, for the renderer's own files only: the font map and the text layout
// helpers shared by the measurer and the player.

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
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

  // A layout of `text` as TextDraw describes it (style, wrap width, line limit). Call with the
  // mutex held; the caller owns the result (g_object_unref).
  PangoLayout* makeLayout(std::string_view text, const TextStyle& style,
                          std::optional<double> wrapWidth, std::optional<int> maxLines) const;
  PangoFontDescription* description(const Font& font) const;
};

}  // namespace platform::ui
