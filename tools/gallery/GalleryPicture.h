#pragma once
// One picture of the gallery and what the page shows beside it.

#include <string>
#include <vector>

#include "platform/foundation/JsonValue.h"

namespace nivora::tools {

struct GalleryPicture {
  // Stable across galleries drawn with the same options: how --compare pairs pictures.
  // "widget/NivoraCalendarWidget/systemSmall/en/iphone-15/03".
  std::string id;
  // The strip the picture belongs to (its id without the position): a widget's timeline, a Live
  // Activity presentation through its instants, a device's notification samples.
  std::string strip;
  std::string section;   // "widget", "activity", "notification", "toolkit"
  std::string kind;      // widget kind, activity name, program
  std::string family;    // widget family, presentation, view
  std::string language;  // the saved language code ("en", "zht")
  std::string device;
  std::string moment;  // what this position of the strip shows: an entry's date, an instant
  int position = 0;
  std::string file;    // relative to the gallery folder
  std::string digest;  // SHA-256 of the file's bytes: a picture changed when this did
  double width = 0;    // points
  double height = 0;
  platform::json::Json tapTargets = platform::json::Json::array();  // as the hosts print them
  platform::json::Json model;  // the view model or the program's output for this picture
  // What a person would miss on it, as the host printed it (platform/ui/DrawingWarning.h).
  platform::json::Json warnings = platform::json::Json::array();
};

platform::json::Json toJson(const GalleryPicture& picture);
// Reads what toJson wrote; false for anything else.
bool fromJson(const platform::json::Json& json, GalleryPicture& picture);

}  // namespace nivora::tools
