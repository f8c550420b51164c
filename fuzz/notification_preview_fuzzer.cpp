// A notification's payload reaches PushPreview as any JSON a server wrote. Each input is a
// notification request, or when it is none, a payload on its own. Checks:
// - a picture address exists exactly when the payload is a dictionary whose "image" is a text
//   that parses as a URL, and then it is that text unchanged;
// - the address parses again to the same URL, so the download asks for what() the payload named.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PushPreview/NotificationPayload.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJson.h"
#include "platform/notifications/NotificationRequest.h"

namespace {

namespace json = platform::json;
using nivora::fuzz::printable;
using nivora::fuzz::writtenJson;

void check(const json::Json& userInfo) {
  const std::optional<platform::URL> address = nivora::preview::pictureAddress(userInfo);
  const auto what = [&] { return printable(writtenJson(userInfo)); };
  std::optional<std::string> image;
  if (userInfo.is_object()) {
    const auto found = userInfo.find("image");
    if (found != userInfo.end() && found->is_string()) image = found->get<std::string>();
  }
  if (!image) {
    FUZZ_CHECK(!address, "an address without a text at \"image\": " + what());
    return;
  }
  const std::optional<platform::URL> parsed = platform::URL::parse(*image);
  FUZZ_CHECK(address.has_value() == parsed.has_value(), "the address disagrees: " + what());
  if (!address) return;
  FUZZ_CHECK(address->absoluteString() == *image, "the address is not the text: " + what());
  const std::optional<platform::URL> again = platform::URL::parse(address->absoluteString());
  FUZZ_CHECK(again && *again == *address, "the address does not parse again: " + what());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const platform::Expected<json::Json> document =
      json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document.ok()) return 0;
  const platform::Expected<platform::NotificationRequest> request =
      platform::decodeRequest(*document);
  check(request.ok() ? request->content().userInfo() : *document);
  return 0;
}
