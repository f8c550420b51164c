#pragma once
// What a person looking at a drawn picture would miss, as the drawing found it: a character no
// packaged face has (drawn as a box), a text cut by its line limit or width, something drawn
// outside its frame, a picture left out. The hosts print them beside each picture; none when
// all is well.

#include <string>
#include <vector>

#include "platform/foundation/JsonValue.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

struct DrawingWarning {
  enum class Kind {
    missingGlyph,   // `characters` of `text` have no glyph in any packaged face
    cutText,        // `text` shows as `shown`: lines dropped or a line cut, an ellipsis shows it
    outsideFrame,   // `text` draws past its frame (`frame`) or past the canvas or its clip
    pictureLeftOut  // `picture` could not be had and nothing was drawn in its place
  };
  Kind kind = Kind::missingGlyph;
  std::string view;  // the nearest named view (View::id) around it; empty when none is named
  std::string text;
  std::string shown;
  std::vector<std::string> characters;  // "U+264B ♋", each once, in the order they come
  std::string picture;
  Rect frame;          // in points on the canvas, before any effect transform
  std::string detail;  // outsideFrame: which edge ("right edge of its frame", "the canvas")

  bool operator==(const DrawingWarning&) const = default;
};

// "missing-glyph", "cut-text", "outside-frame", "picture-left-out".
const char* warningKindName(DrawingWarning::Kind kind);

// [{"kind","view","text","shown","characters","picture","detail","frame"}...], members present
// only where the kind has them.
json::Json warningsJson(const std::vector<DrawingWarning>& warnings);

// Adds each warning of `more` that `into` does not hold yet.
void addWarnings(std::vector<DrawingWarning>& into, const std::vector<DrawingWarning>& more);

}  // namespace platform::ui
