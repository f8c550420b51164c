#include "NivoraWidgetExtension/Records/WidgetTransitData.h"

namespace nivora {
namespace {

std::vector<std::string> stringArray(platform::json::ObjectReader& reader, std::string_view key) {
  std::vector<std::string> out;
  const platform::json::Json* member = reader.member(key);
  if (member == nullptr) return out;
  if (!member->is_array()) {
    reader.fail(key, "expected an array, found " + platform::json::typeName(*member));
    return out;
  }
  for (const platform::json::Json& element : *member) {
    if (!element.is_string()) {
      reader.fail(key, "expected an array of strings, found " + platform::json::typeName(element));
      return {};
    }
    out.push_back(element.get<std::string>());
  }
  return out;
}

}  // namespace

platform::Expected<WidgetTransitData> WidgetTransitData::decode(const platform::json::Json& value) {
  platform::json::ObjectReader r(value, "WidgetTransitData");
  WidgetTransitData record;
  record.id = r.string("id");
  record.title = r.string("title");
  record.subtitle = r.string("subtitle");
  record.planetAssetNames = stringArray(r, "planetAssetNames");
  record.startsAt = r.date("startsAt");
  record.finishAt = r.date("finishAt");
  record.eventStartsAt = r.date("eventStartsAt");
  record.eventFinishAt = r.date("eventFinishAt");
  return r.finish(std::move(record));
}

platform::json::Json WidgetTransitData::encode() const {
  using platform::json::encodeDate;
  return {{"id", id},
          {"title", title},
          {"subtitle", subtitle},
          {"planetAssetNames", planetAssetNames},
          {"startsAt", encodeDate(startsAt)},
          {"finishAt", encodeDate(finishAt)},
          {"eventStartsAt", encodeDate(eventStartsAt)},
          {"eventFinishAt", encodeDate(eventFinishAt)}};
}

}  // namespace nivora
