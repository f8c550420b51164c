#pragma once
// The widget extension's side of the app group it shares with the main app: the suite of the
// group `WidgetAppGroup`, opened anew at every use so each request sees the app's latest writes.
// Every read falls back to "no value": a suite that cannot be opened, a missing key, a value of
// another type, JSON that does not decode. The extension never repairs or removes a value.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "NivoraWidgetExtension/Records/StoreKeys.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Json.h"

namespace nivora {

// The app-group identifier shared with the main app (NIVORA_WIDGET_APP_GROUP).
std::string WidgetAppGroup();

// The shared store, or none when the suite cannot be opened.
std::unique_ptr<platform::UserDefaults> SharedStore();

// Reads a JSON key holding a top-level array of records and decodes it whole. None when the suite
// cannot be opened, the key holds no data, or any element fails to decode.
template <typename Record, typename Decode>
std::optional<std::vector<Record>> readStoredArray(std::string_view key, Decode&& decode) {
  std::unique_ptr<platform::UserDefaults> store = SharedStore();
  if (!store) return std::nullopt;
  std::optional<platform::Data> data = store->data(key);
  if (!data) return std::nullopt;
  platform::Expected<std::vector<Record>> records =
      platform::json::decodeArray<Record>(*data, std::forward<Decode>(decode));
  if (!records) return std::nullopt;
  return std::move(records).value();
}

}  // namespace nivora
