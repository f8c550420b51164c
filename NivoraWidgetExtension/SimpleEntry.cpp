#include "NivoraWidgetExtension/SimpleEntry.h"

namespace nivora {

platform::json::Json describe(const NivoraWidgetViewModel& model) {
  const auto calendar = model.calendarViewModel();
  const auto affirmation = model.affirmationViewModel();
  return {{"type", model.type() == WidgetType::calendar ? "calendar" : "affirmation"},
          {"calendarViewModel", calendar ? describe(*calendar) : platform::json::Json(nullptr)},
          {"affirmationViewModel",
           affirmation ? describe(*affirmation) : platform::json::Json(nullptr)}};
}

}  // namespace nivora
