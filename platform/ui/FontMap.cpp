#include "platform/ui/FontMap.h"

#include <optional>

#include "platform/foundation/Json.h"

namespace platform::ui {
namespace {

bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

}  // namespace

Expected<FontMap> parseFontMap(std::string_view text) {
  const Expected<json::Json> parsed = json::parse(text);
  if (!parsed) return Error{parsed.error()};
  const json::Json& json = *parsed;
  if (!json.is_object() || !json.contains("faces") || !json["faces"].is_object())
    return Error{"malformed font map"};
  FontMap map;
  auto readFace = [&map](const json::Json& entry) -> std::optional<FontMap::Face> {
    if (!entry.is_object() || !entry.contains("family") || !entry["family"].is_string())
      return std::nullopt;
    auto addFile = [&map](const json::Json& file) {
      if (!file.is_string() || !isPlainFileName(file.get<std::string>())) return false;
      map.files.push_back(file.get<std::string>());
      return true;
    };
    if (entry.contains("file") && entry["file"].is_string()) {
      if (!addFile(entry["file"])) return std::nullopt;
    } else if (entry.contains("files") && entry["files"].is_array() && !entry["files"].empty()) {
      for (const auto& file : entry["files"])
        if (!addFile(file)) return std::nullopt;
    } else {
      return std::nullopt;
    }
    FontMap::Face face{entry["family"].get<std::string>(), 400};
    if (entry.contains("weight")) {
      const json::Json& weight = entry["weight"];
      if (!weight.is_number_integer() || weight.get<long long>() < 1 ||
          weight.get<long long>() > 1000)
        return std::nullopt;
      face.weight = static_cast<int>(weight.get<long long>());
    }
    return face;
  };
  for (const auto& [name, entry] : json["faces"].items()) {
    auto face = readFace(entry);
    if (!face) return Error{"malformed font map entry " + name};
    map.faces.emplace(name, *face);
  }
  if (json.contains("system") && json["system"].is_object() && json["system"].contains("family") &&
      json["system"]["family"].is_string()) {
    map.systemFamily = json["system"]["family"].get<std::string>();
  }
  if (json.contains("fallback") && json["fallback"].is_array()) {
    for (const auto& entry : json["fallback"]) {
      auto face = readFace(entry);
      if (!face) return Error{"malformed font map fallback entry"};
      if (entry.contains("emoji")) {
        if (!entry["emoji"].is_boolean()) return Error{"malformed font map fallback entry"};
        if (entry["emoji"].get<bool>()) {
          if (!map.emojiFamily.empty()) return Error{"more than one emoji fallback entry"};
          map.emojiFamily = face->family;
        }
      }
      map.fallbackFamilies.push_back(face->family);
    }
  }
  return map;
}

}  // namespace platform::ui
