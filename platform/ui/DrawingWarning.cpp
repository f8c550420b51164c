#include "platform/ui/DrawingWarning.h"

#include <algorithm>

namespace platform::ui {

const char* warningKindName(DrawingWarning::Kind kind) {
  switch (kind) {
    case DrawingWarning::Kind::missingGlyph:
      return "missing-glyph";
    case DrawingWarning::Kind::cutText:
      return "cut-text";
    case DrawingWarning::Kind::outsideFrame:
      return "outside-frame";
    case DrawingWarning::Kind::pictureLeftOut:
      return "picture-left-out";
  }
  return "missing-glyph";
}

json::Json warningsJson(const std::vector<DrawingWarning>& warnings) {
  json::Json list = json::Json::array();
  for (const DrawingWarning& w : warnings) {
    json::Json item = {{"kind", warningKindName(w.kind)}};
    if (!w.view.empty()) item["view"] = w.view;
    if (w.kind != DrawingWarning::Kind::pictureLeftOut) item["text"] = w.text;
    if (w.kind == DrawingWarning::Kind::cutText) item["shown"] = w.shown;
    if (w.kind == DrawingWarning::Kind::missingGlyph) {
      json::Json characters = json::Json::array();
      for (const std::string& c : w.characters) characters.push_back(c);
      item["characters"] = std::move(characters);
    }
    if (w.kind == DrawingWarning::Kind::pictureLeftOut) item["picture"] = w.picture;
    if (!w.detail.empty()) item["detail"] = w.detail;
    item["frame"] = {
        {"x", w.frame.x}, {"y", w.frame.y}, {"width", w.frame.width}, {"height", w.frame.height}};
    list.push_back(std::move(item));
  }
  return list;
}

void addWarnings(std::vector<DrawingWarning>& into, const std::vector<DrawingWarning>& more) {
  for (const DrawingWarning& w : more) {
    if (std::find(into.begin(), into.end(), w) == into.end()) into.push_back(w);
  }
}

}  // namespace platform::ui
