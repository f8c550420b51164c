#include "tools/gallery/GalleryPicture.h"

namespace nivora::tools {

using Json = platform::json::Json;

Json toJson(const GalleryPicture& picture) {
  Json json;
  json["id"] = picture.id;
  json["strip"] = picture.strip;
  json["section"] = picture.section;
  json["kind"] = picture.kind;
  json["family"] = picture.family;
  json["language"] = picture.language;
  json["device"] = picture.device;
  json["moment"] = picture.moment;
  json["position"] = picture.position;
  json["file"] = picture.file;
  json["digest"] = picture.digest;
  json["width"] = picture.width;
  json["height"] = picture.height;
  json["tapTargets"] = picture.tapTargets;
  json["model"] = picture.model;
  json["warnings"] = picture.warnings;
  return json;
}

bool fromJson(const Json& json, GalleryPicture& picture) {
  if (!json.is_object()) return false;
  auto text = [&](std::string_view key, std::string& target) {
    const Json& value = json[key];
    if (!value.is_string()) return false;
    target = value.get<std::string>();
    return true;
  };
  auto number = [&](std::string_view key, double& target) {
    const Json& value = json[key];
    if (!value.is_number()) return false;
    target = value.get<double>();
    return true;
  };
  double position = 0;
  const bool read = text("id", picture.id) && text("strip", picture.strip) &&
                    text("section", picture.section) && text("kind", picture.kind) &&
                    text("family", picture.family) && text("language", picture.language) &&
                    text("device", picture.device) && text("moment", picture.moment) &&
                    text("file", picture.file) && number("width", picture.width) &&
                    number("height", picture.height) && number("position", position);
  if (!read) return false;
  picture.position = static_cast<int>(position);
  // Galleries drawn before pictures carried a digest are read without one.
  if (const Json& digest = json["digest"]; digest.is_string())
    picture.digest = digest.get<std::string>();
  picture.tapTargets = json["tapTargets"];
  picture.model = json["model"];
  // Galleries drawn before pictures carried warnings have none.
  picture.warnings = json["warnings"].is_array() ? json["warnings"] : Json::array();
  return true;
}

}  // namespace nivora::tools
