#include "NivoraWidgetExtension/Transits/NextTransitIntent.h"

#include "NivoraWidgetExtension/SharedStore.h"

namespace nivora {

platform::Status NextTransitIntent::perform() const {
  std::unique_ptr<platform::UserDefaults> store = SharedStore();
  if (!store) return platform::Status::success();
  platform::Expected<int64_t> counter =
      store->increment(SharedStoreKey::transitsWidgetPagerCounter, 1);
  if (!counter) return platform::Error{"the pager counter was not advanced: " + counter.error()};
  return platform::Status::success();
}

}  // namespace nivora
