#include "NivoraWidgetExtension/Affirmations/AffirmationWidgetViewModel.h"

#include <algorithm>

#include "NivoraWidgetExtension/Localization.h"

namespace nivora {

std::string AffirmationWidgetViewModelImp::text() const {
  std::string out = affirmation_.text;
  // '|' is ASCII, so it never occurs inside a multi-byte UTF-8 sequence.
  out.erase(std::remove(out.begin(), out.end(), '|'), out.end());
  return out;
}

std::string StubsAffirmationViewModelImp::text() const {
  return localized("widget_affirmation_stub_text", savedLanguageCode());
}

platform::json::Json describe(const AffirmationWidgetViewModel& model) {
  return {{"implementation", model.implementationName()},
          {"hasImage", model.image() != nullptr},
          {"text", model.text()},
          {"color", model.color()},
          {"colorTo", model.colorTo()},
          {"widgetColor", model.widgetColor()}};
}

}  // namespace nivora
