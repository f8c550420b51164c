#include "platform/notifications/RemoteNotification.h"

#include <optional>
#include <vector>

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/UUID.h"

namespace platform {
namespace {

using json::Json;

constexpr std::string_view kLimitNote = ", the push service's limit for a payload";

// The member `key` of `object`; none when it is absent or null.
const Json* present(const Json& object, std::string_view key) {
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

Error wrongType(const std::string& what, std::string_view expected, const Json& found) {
  return Error{what + ": expected " + std::string(expected) + ", found " + json::typeName(found)};
}

// An alert's arguments: an array of texts; none given is no arguments.
Expected<std::vector<FormatArgument>> textArguments(const Json& alert, std::string_view key) {
  const std::string what = "payload.aps.alert." + std::string(key);
  std::vector<FormatArgument> arguments;
  const Json* list = present(alert, key);
  if (!list) return arguments;
  if (!list->is_array()) return wrongType(what, "an array of strings", *list);
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& argument = (*list)[i];
    if (!argument.is_string())
      return wrongType(what + "[" + std::to_string(i) + "]", "a string", argument);
    arguments.emplace_back(argument.get<std::string>());
  }
  return arguments;
}

// One text of an alert dictionary: with the localisation key `locKey` the app's text for it with
// the arguments of `argsKey` put in, else the plain text of `plainKey`, else empty.
Expected<std::string> alertText(const Json& alert, std::string_view plainKey,
                                std::string_view locKey, std::string_view argsKey,
                                const Bundle& app) {
  json::ObjectReader reader(alert, "payload.aps.alert");
  const std::optional<std::string> plain = reader.optionalString(plainKey);
  const std::optional<std::string> key = reader.optionalString(locKey);
  if (!reader.ok()) return Error{reader.error()};
  const Expected<std::vector<FormatArgument>> arguments = textArguments(alert, argsKey);
  if (!arguments) return Error{arguments.error()};
  if (!key) return plain.value_or("");
  return formatString(app.localizedString(*key), *arguments);
}

Status readAlert(const Json& alert, const Bundle& app, MutableNotificationContent& content) {
  if (alert.is_string()) {
    content.setBody(alert.get<std::string>());
    return {};
  }
  if (!alert.is_object()) return wrongType("payload.aps.alert", "a string or an object", alert);
  Expected<std::string> title = alertText(alert, "title", "title-loc-key", "title-loc-args", app);
  if (!title) return Error{title.error()};
  Expected<std::string> subtitle =
      alertText(alert, "subtitle", "subtitle-loc-key", "subtitle-loc-args", app);
  if (!subtitle) return Error{subtitle.error()};
  Expected<std::string> body = alertText(alert, "body", "loc-key", "loc-args", app);
  if (!body) return Error{body.error()};
  content.setTitle(std::move(title).value());
  content.setSubtitle(std::move(subtitle).value());
  content.setBody(std::move(body).value());
  return {};
}

Expected<NotificationSound> readSound(const Json& sound) {
  if (sound.is_string()) return NotificationSound{sound.get<std::string>()};
  if (!sound.is_object()) return wrongType("payload.aps.sound", "a string or an object", sound);
  json::ObjectReader reader(sound, "payload.aps.sound");
  NotificationSound read;
  read.name = reader.string("name");
  const std::optional<double> critical = reader.optionalNumber("critical");
  const std::optional<double> volume = reader.optionalNumber("volume");
  if (!reader.ok()) return Error{reader.error()};
  if (critical && *critical != 0 && *critical != 1)
    return Error{"payload.aps.sound.critical: expected 0 or 1, found " + Json(*critical).dump()};
  if (volume && !(*volume >= 0 && *volume <= 1)) {
    return Error{"payload.aps.sound.volume: expected a number from 0 to 1, found " +
                 Json(*volume).dump()};
  }
  read.critical = critical == 1.0;
  read.volume = volume.value_or(1);
  return read;
}

Expected<RemoteNotification> decodePayload(const Json& payload,
                                           const RemoteNotificationOptions& options) {
  if (!payload.is_object()) return wrongType("payload", "an object", payload);
  const auto aps = payload.find("aps");
  if (aps == payload.end()) {
    return Error{
        "payload.aps: missing; expected an object holding the notification's alert, badge and "
        "sound"};
  }
  if (!aps->is_object()) return wrongType("payload.aps", "an object", *aps);

  MutableNotificationContent content;
  json::ObjectReader reader(*aps, "payload.aps");
  content.setCategoryIdentifier(reader.optionalString("category").value_or(""));
  content.setThreadIdentifier(reader.optionalString("thread-id").value_or(""));
  content.setBadge(reader.optionalInteger("badge"));
  const std::optional<double> mutableContent = reader.optionalNumber("mutable-content");
  if (!reader.ok()) return Error{reader.error()};
  if (content.badge() && *content.badge() < 0) {
    return Error{"payload.aps.badge: expected a whole number of 0 or more, found " +
                 std::to_string(*content.badge())};
  }
  if (const Json* sound = present(*aps, "sound")) {
    Expected<NotificationSound> read = readSound(*sound);
    if (!read) return Error{read.error()};
    content.setSound(std::move(read).value());
  }
  const Json* alert = present(*aps, "alert");
  if (alert) {
    if (const Status read = readAlert(*alert, options.app, content); !read)
      return Error{read.error()};
  }
  content.setUserInfo(payload);

  std::string identifier = options.identifier.empty() ? makeUUIDString() : options.identifier;
  return RemoteNotification{NotificationRequest(std::move(identifier), std::move(content)),
                            alert != nullptr, mutableContent == 1.0};
}

}  // namespace

std::string RemoteNotification::withoutServiceExtension() const {
  if (!hasAlert) return "aps has no alert, so nothing is shown: the OS delivers it as it came";
  if (!mutableContent)
    return "aps.mutable-content is not 1: the OS delivers the notification as it came";
  return "";
}

Expected<RemoteNotification> remoteNotificationFromPayload(
    std::string_view payload, const RemoteNotificationOptions& options) {
  if (payload.size() > kMaxRemoteNotificationBytes) {
    return Error{"the payload is " + std::to_string(payload.size()) + " bytes, " +
                 largerThan(kMaxRemoteNotificationBytes) + std::string(kLimitNote)};
  }
  const Expected<Json> document = json::parse(payload);
  if (!document) return Error{"payload: " + document.error()};
  return decodePayload(*document, options);
}

Expected<std::string> readPayloadText(const std::string& source, std::istream& in) {
  return readSourceText(source, in, "payload", kMaxRemoteNotificationBytes, kLimitNote);
}

Expected<RemoteNotification> readRemoteNotification(const std::string& source, std::istream& in,
                                                    const RemoteNotificationOptions& options) {
  const Expected<std::string> text = readPayloadText(source, in);
  if (!text) return Error{text.error()};
  return remoteNotificationFromPayload(*text, options);
}

}  // namespace platform
