#include "NivoraWidgetExtension/Records/WidgetCalendarData.h"

namespace nivora {

platform::Expected<WidgetCalendarData> WidgetCalendarData::decode(
    const platform::json::Json& value) {
  platform::json::ObjectReader r(value, "WidgetCalendarData");
  WidgetCalendarData record{r.string("date"),
                            r.date("from"),
                            r.date("to"),
                            r.integer("moonDay"),
                            r.string("moonPhaseTitle"),
                            r.integer("moonPhaseImageNum"),
                            r.string("zodiac"),
                            r.integer("zodiacNumber")};
  return r.finish(std::move(record));
}

platform::json::Json WidgetCalendarData::encode() const {
  using platform::json::encodeDate;
  return {{"date", date},
          {"from", encodeDate(from)},
          {"to", encodeDate(to)},
          {"moonDay", moonDay},
          {"moonPhaseTitle", moonPhaseTitle},
          {"moonPhaseImageNum", moonPhaseImageNum},
          {"zodiac", zodiac},
          {"zodiacNumber", zodiacNumber}};
}

}  // namespace nivora
