#include "NivoraWidgetExtension/SharedStore.h"

#include "platform/defaults/Settings.h"

namespace nivora {

std::string WidgetAppGroup() {
  return platform::setting("NIVORA_WIDGET_APP_GROUP", "group.nivora.widgets");
}

std::unique_ptr<platform::UserDefaults> SharedStore() {
  auto suite = platform::UserDefaults::open(WidgetAppGroup());
  if (!suite) return nullptr;
  return std::move(suite).value();
}

}  // namespace nivora
