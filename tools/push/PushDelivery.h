#pragma once
// A push payload delivered the whole way, as the phone OS delivers one: through the notification
// service extension (PushAugmenter --payload, which runs the service only when the OS would), then
// into the content extension's expanded view (PushPreview show). The programs are started as
// processes, as the OS starts them; neither knows of the other.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/Expected.h"
#include "platform/foundation/JsonValue.h"

namespace nivora::tools {

struct PushDelivery {
  std::filesystem::path binDir;       // where PushAugmenter and PushPreview are
  std::filesystem::path payloadFile;  // the payload as the server sends it
  // The delivered request, written for the content extension.
  std::filesystem::path deliveredFile;
  // The expanded view, drawn as PNG; empty: the notification is not expanded (it shows nothing).
  std::filesystem::path picture;
  // More arguments and environment of each program (device options, budget, wait, device).
  std::vector<std::string> serviceArguments;
  std::map<std::string, std::string> serviceEnvironment;
  std::vector<std::string> previewArguments;
};

struct PushDelivered {
  platform::json::Json service;  // {"ran":true} or {"ran":false,"reason"}
  std::vector<std::string> log;  // the service's lines
  platform::json::Json request;  // the delivered request: {"identifier","content"}
  platform::json::Json preview;  // PushPreview's {"label","image"}; null when not expanded
};

// Delivers the payload; fails with the first line a program gave for its failure (a payload the
// push service or the OS refuses included) or when one prints no JSON.
platform::Expected<PushDelivered> deliverPush(const PushDelivery& delivery);

}  // namespace nivora::tools
