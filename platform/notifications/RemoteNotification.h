#pragma once
// A remote notification as the app's server sends it through the push service, and the request
// the OS makes of it before any extension sees it.
//
// The payload is a JSON object of at most 4096 bytes: an "aps" dictionary for the OS and the
// app's own keys beside it.
//
//   {"aps":{"alert":{"title":"Full Moon","body":"Tonight"},"mutable-content":1,
//           "category":"moon","thread-id":"moon","badge":1,"sound":"default"},
//    "category":"forecast","image":"https://…"}
//
// "aps" members read (others are left alone):
//   alert            a text (the body) or a dictionary of "title", "subtitle", "body" and the
//                    localisation keys "title-loc-key", "subtitle-loc-key", "loc-key" with their
//                    arguments "title-loc-args", "subtitle-loc-args", "loc-args" (arrays of texts)
//   mutable-content  a number; 1 hands the notification to the app's service extension
//   category         a text: the content's categoryIdentifier
//   thread-id        a text: the content's threadIdentifier
//   badge            a whole number of 0 or more
//   sound            a text (a sound file of the app, or "default"), or a dictionary of "name",
//                    "critical" (0 or 1) and "volume" (0 to 1)
//
// The OS resolves the alert as it shows it: a localisation key wins over the plain text beside it
// and is looked up in the app's string tables in the device's language (Bundle::localizedString:
// a key the table lacks shows as itself), its arguments put in for "%@" and "%1$@"
// (formatString). The request gets a fresh identifier and the whole payload, "aps" included, as
// its userInfo.
//
// A payload over the limit, text that is not JSON, a payload without "aps", and a member of the
// wrong type are refused with what was expected. Pure functions of their input, the string
// tables and the device's locale; safe from any thread.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/bundle/Bundle.h"
#include "platform/foundation/Expected.h"
#include "platform/notifications/NotificationRequest.h"

namespace platform {

// The push service takes no larger payload.
inline constexpr size_t kMaxRemoteNotificationBytes = 4096;

struct RemoteNotification {
  NotificationRequest request;
  bool hasAlert = false;        // "aps" has an "alert": the notification is shown
  bool mutableContent = false;  // "aps.mutable-content" is 1

  // The OS hands the request to the app's notification service extension only for a shown
  // notification marked mutable; any other is delivered as it came.
  bool runsServiceExtension() const { return hasAlert && mutableContent; }
  // Why the service extension does not run, for a host to print; empty when it does.
  std::string withoutServiceExtension() const;
};

struct RemoteNotificationOptions {
  // The request's identifier; empty: a fresh UUID, as the OS gives every notification.
  std::string identifier;
  // The app's bundle, whose string tables resolve the alert's localisation keys.
  Bundle app = Bundle::main();
};

// The notification the payload text makes, or why the push service or the OS would refuse it.
Expected<RemoteNotification> remoteNotificationFromPayload(
    std::string_view payload, const RemoteNotificationOptions& options = {});

// The text of a payload in the file `source`, or on `in` when `source` is "-": refused past the
// limit (reading stops there) and for a file that cannot be opened or read.
Expected<std::string> readPayloadText(const std::string& source, std::istream& in);

// readPayloadText, then remoteNotificationFromPayload.
Expected<RemoteNotification> readRemoteNotification(const std::string& source, std::istream& in,
                                                    const RemoteNotificationOptions& options = {});

}  // namespace platform
