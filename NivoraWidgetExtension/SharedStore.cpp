#include "NivoraWidgetExtension/SharedStore.h"

#include "platform/defaults/Settings.h"

namespace nivora {

std::string WidgetAppGroup() {
  return platform::setting(kWidgetAppGroupSetting, kDefaultWidgetAppGroup);
}

std::unique_ptr<platform::UserDefaults> SharedStore() {
  auto suite = platform::UserDefaults::open(WidgetAppGroup());
  if (!suite) return nullptr;
  return std::move(suite).value();
}

}  // namespace nivora
