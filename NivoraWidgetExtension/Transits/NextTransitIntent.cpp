#include "NivoraWidgetExtension/Transits/NextTransitIntent.h"

#include "NivoraWidgetExtension/SharedStore.h"

namespace nivora {

platform::Status NextTransitIntent::perform() const {
  // A press that is not counted is reported, whatever the reason: the host says so rather than
  // answer as if the widget had moved on.
  auto store = platform::UserDefaults::open(WidgetAppGroup());
  if (!store) {
    return platform::Error{"nothing was counted: the shared store " + store.error()};
  }
  platform::Expected<int64_t> counter =
      (*store)->increment(SharedStoreKey::transitsWidgetPagerCounter, 1);
  if (!counter) return platform::Error{"nothing was counted: the shared store " + counter.error()};
  return platform::Status::success();
}

}  // namespace nivora
