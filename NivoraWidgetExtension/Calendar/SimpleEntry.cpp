#include "NivoraWidgetExtension/Calendar/SimpleEntry.h"

namespace nivora {

platform::json::Json describe(const NivoraWidgetViewModel& model) {
  const auto calendar = model.calendarViewModel();
  // No affirmation view model exists in this build yet; the affirmations widget adds its own
  // description when it brings one.
  return {{"type", model.type() == WidgetType::calendar ? "calendar" : "affirmation"},
          {"calendarViewModel", calendar ? describe(*calendar) : platform::json::Json(nullptr)},
          {"affirmationViewModel", nullptr}};
}

}  // namespace nivora
