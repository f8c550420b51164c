#pragma once
// A font of the view toolkit: a face, addressed by its face name (the PostScript name of a
// packaged font file, e.g. "Roobert-SemiBold"), at a size in points. A plain value: the face is
// resolved when text is measured or drawn, not when the font is made.

#include <ostream>
#include <string>

namespace platform {

struct UIFont {
  std::string faceName;
  double pointSize = 0;

  bool operator==(const UIFont&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const UIFont& font) {
  return out << "UIFont(\"" << font.faceName << "\", " << font.pointSize << ")";
}

}  // namespace platform
