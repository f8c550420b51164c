// Notification requests arrive from the phone OS with a payload a server wrote, and the calendar
// days from the main app's store; both reach PushAugmenter's strict decoders as any bytes. Checks:
// - a failed decode says why;
// - a decoded request written back as JSON decodes to an equal request and writes the same text
//   again (the payload keeps its members and their order);
// - decoded calendar days written back decode to equal days.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PushAugmenter/CalendarPushData.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJson.h"
#include "platform/notifications/NotificationRequest.h"

namespace {

using nivora::fuzz::printable;
using nivora::push::CalendarPushData;
using platform::Expected;
namespace json = platform::json;
using nivora::fuzz::writtenJson;

void checkRequest(const json::Json& document) {
  const Expected<platform::NotificationRequest> request = platform::decodeRequest(document);
  FUZZ_CHECK(request.ok() || !request.error().empty(), "a request decode failure says why");
  if (!request.ok()) return;
  const std::string written = writtenJson(platform::encodeRequest(*request));
  const Expected<json::Json> reparsed = json::parse(written);
  FUZZ_CHECK(reparsed.ok(), "a written request does not parse: " + printable(written));
  const Expected<platform::NotificationRequest> reread = platform::decodeRequest(*reparsed);
  FUZZ_CHECK(reread.ok(), "a written request does not decode: " + printable(written));
  FUZZ_CHECK(*reread == *request, "a written request decodes differently: " + printable(written));
  FUZZ_CHECK(writtenJson(platform::encodeRequest(*reread)) == written,
             "a request is written differently the second time: " + printable(written));
}

void checkDays(const json::Json& document) {
  const auto days =
      json::decodeArray<CalendarPushData>(document, nivora::push::decodeCalendarPushData);
  FUZZ_CHECK(days.ok() || !days.error().empty(), "a days decode failure says why");
  if (!days.ok()) return;
  json::Json list = json::Json::array();
  for (const CalendarPushData& day : *days)
    list.push_back(nivora::push::encodeCalendarPushData(day));
  const auto reread =
      json::decodeArray<CalendarPushData>(list, nivora::push::decodeCalendarPushData);
  FUZZ_CHECK(reread.ok() && *reread == *days,
             "written days decode differently: " + writtenJson(list));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Expected<json::Json> document =
      json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document.ok()) return 0;
  checkRequest(*document);
  checkDays(*document);
  return 0;
}
