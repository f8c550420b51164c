#pragma once
// A font request: a face by name (one of the packaged faces, e.g. "Roobert-SemiBold") or the
// system face in a weight, at a size in points. Faces are resolved when text is measured or
// drawn; an unknown face name falls back to the regular face.

#include <string>

namespace platform::ui {

enum class FontWeight { regular = 400, medium = 500, semibold = 600, bold = 700 };

struct Font {
  std::string faceName;  // empty: the system face in `weight`
  double size = 17;
  FontWeight weight = FontWeight::regular;
  bool monospacedDigits = false;

  static Font custom(std::string faceName, double size) {
    return {std::move(faceName), size, FontWeight::regular, false};
  }
  static Font system(double size, FontWeight weight = FontWeight::regular) {
    return {"", size, weight, false};
  }
  // The platform's text styles.
  static Font body() { return system(17); }
  static Font headline() { return system(17, FontWeight::semibold); }

  // The same font with digits of equal width (tabular figures), for counters and timers.
  Font monospacedDigit() const {
    Font f = *this;
    f.monospacedDigits = true;
    return f;
  }
  bool operator==(const Font&) const = default;
};

}  // namespace platform::ui
