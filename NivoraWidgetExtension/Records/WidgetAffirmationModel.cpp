#include "NivoraWidgetExtension/Records/WidgetAffirmationModel.h"

namespace nivora {

platform::Expected<WidgetAffirmationModel> WidgetAffirmationModel::decode(
    const platform::json::Json& value) {
  platform::json::ObjectReader r(value, "WidgetAffirmationModel");
  WidgetAffirmationModel record{r.integer("id"),
                                r.string("text"),
                                r.string("imageName"),
                                r.string("color"),
                                r.optionalString("colorTo"),
                                r.string("widgetColor")};
  return r.finish(std::move(record));
}

platform::json::Json WidgetAffirmationModel::encode() const {
  platform::json::Json out = {
      {"id", id}, {"text", text}, {"imageName", imageName}, {"color", color}};
  if (colorTo) out["colorTo"] = *colorTo;
  out["widgetColor"] = widgetColor;
  return out;
}

}  // namespace nivora
