// Live Activity records arrive in pushes the app's server writes and are stored by the platform
// between renders; the widget extension decodes them at every render. Checks:
// - a moon-event content state decodes from every object (wrong member types take defaults);
// - decoded records written back decode to equal records;
// - a tap-target URL, when there is one, parses again and gives back the event's identifier
//   unchanged, the query items in order and the end date's whole Unix seconds.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "NivoraWidgetExtension/LiveActivities/NivoraLiveActivityAttributes.h"
#include "NivoraWidgetExtension/LiveActivities/OnboardingLiveActivityAttributes.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJson.h"

namespace {

using platform::Expected;
namespace json = platform::json;
using nivora::fuzz::writtenJson;

template <typename Record>
void checkRoundTrip(const json::Json& document) {
  const Expected<Record> record = Record::decode(document);
  FUZZ_CHECK(record.ok() || !record.error().empty(), "a decode failure says why");
  if (!record.ok()) return;
  const json::Json written = record->encode();
  const Expected<Record> reread = Record::decode(written);
  FUZZ_CHECK(reread.ok() && *reread == *record,
             "written record decodes differently: " + writtenJson(written));
}

void checkURL(const json::Json& document) {
  const auto attributes = nivora::NivoraLiveActivityAttributes::decode(document);
  if (!attributes.ok()) return;
  for (std::string_view placement : {"lock_screen", "dynamic_island"}) {
    const auto url = nivora::liveActivityURL(*attributes, placement);
    const double seconds = std::trunc(attributes->eventEndDate.unixSeconds());
    if (!url) {
      FUZZ_CHECK(std::fabs(seconds) >= 9.2e18, "no URL for an end date that fits");
      continue;
    }
    const auto parsed = platform::URL::parse(url->absoluteString());
    FUZZ_CHECK(parsed.has_value(), "a tap URL does not parse: " + url->absoluteString());
    const auto items = parsed->queryItems();
    FUZZ_CHECK(items.size() == 4 && items[0].name == "event_id" && items[1].name == "event_type" &&
                   items[2].name == "event_date" && items[3].name == "placement",
               "query items out of order: " + url->absoluteString());
    FUZZ_CHECK(items[0].value == attributes->eventId,
               "the identifier does not come back: " + url->absoluteString());
    FUZZ_CHECK(items[3].value == placement, "the placement does not come back");
    FUZZ_CHECK(items[2].value && std::stod(*items[2].value) == seconds,
               "event_date is not the whole seconds: " + url->absoluteString());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Expected<json::Json> document =
      json::parse(std::string_view(reinterpret_cast<const char*>(data), size),
                  {.keepOverflowingNumbers = true});
  if (!document.ok()) return 0;
  using State = nivora::NivoraLiveActivityAttributes::ContentState;
  FUZZ_CHECK(!document->is_object() || State::decode(*document).ok(),
             "a content state object failed to decode");
  checkRoundTrip<State>(*document);
  checkRoundTrip<nivora::NivoraLiveActivityAttributes>(*document);
  checkRoundTrip<nivora::OnboardingLiveActivityAttributes>(*document);
  checkRoundTrip<nivora::OnboardingLiveActivityAttributes::ContentState>(*document);
  checkURL(*document);
  return 0;
}
