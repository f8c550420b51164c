// Push payloads come from the app's server as any bytes. Checks:
// - a refused payload says why, and one over the push service's limit is always refused;
// - a payload that is made into a request keeps itself whole as the request's userInfo;
// - the request, written in the request shape, decodes to an equal request (thread, badge and
//   sound included) and writes the same text again;
// - the service runs exactly for a mutable alert.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJson.h"
#include "platform/foundation/Json.h"
#include "platform/notifications/RemoteNotification.h"

namespace {

using nivora::fuzz::printable;
using nivora::fuzz::writtenJson;
namespace json = platform::json;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The packaged string tables resolve the localisation keys (NIVORA_RESOURCES).
  static const platform::RemoteNotificationOptions options{"fuzzed", platform::Bundle::main()};
  const platform::Expected<platform::RemoteNotification> made =
      platform::remoteNotificationFromPayload(text, options);
  FUZZ_CHECK(made.ok() || !made.error().empty(), "a refused payload says why");
  FUZZ_CHECK(!made.ok() || size <= platform::kMaxRemoteNotificationBytes,
             "a payload over the limit is taken");
  if (!made.ok()) return 0;

  const json::Json payload = *json::parse(text);
  const platform::NotificationContent& content = made->request.content();
  FUZZ_CHECK(content.userInfo() == payload, "the userInfo is not the payload: " + printable(text));
  const json::Json& aps = payload["aps"];
  FUZZ_CHECK(made->hasAlert == (aps.contains("alert") && !aps["alert"].is_null()),
             "an alert is seen where there is none, or missed");
  FUZZ_CHECK(made->runsServiceExtension() == made->withoutServiceExtension().empty(),
             "whether the service runs and why not disagree");

  const std::string written = writtenJson(platform::encodeRequest(made->request));
  const auto reread = platform::decodeRequest(*json::parse(written));
  FUZZ_CHECK(reread.ok(), "a made request does not decode: " + printable(written));
  FUZZ_CHECK(*reread == made->request, "a made request decodes differently: " + printable(written));
  FUZZ_CHECK(writtenJson(platform::encodeRequest(*reread)) == written,
             "a made request is written differently the second time: " + printable(written));
  return 0;
}
