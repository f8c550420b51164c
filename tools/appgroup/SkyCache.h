#pragma once
// The sky of a seeding kept for the next one of the same days: the astronomy is most of what
// `appgroup seed-demo` costs, and a gallery seeds every language of the same days and zone. The
// cache is a file a sky in cacheDirectory("sky"), named by a digest of what decides it — the first
// day, the number of days, the zone and the zone's offset at every day boundary (so new zone rules
// make a new sky) — and holding that key in full. A file that does not read back as the sky of
// its key is computed again and replaced; the folder keeps the most recent kKeptSkies.

#include <filesystem>
#include <string>

#include "platform/foundation/Expected.h"
#include "platform/foundation/JsonValue.h"
#include "platform/foundation/TimeZone.h"
#include "tools/appgroup/SeedDemo.h"

namespace nivora::tools::demo {

inline constexpr size_t kKeptSkies = 32;

platform::json::Json encodeSky(const Sky& sky);
platform::Expected<Sky> decodeSky(const platform::json::Json& json);

// What decides the sky of `days` days from `first` in `zone`.
std::string skyKey(LocalDay first, int days, const platform::TimeZone& zone);

// computeSky, or the sky an earlier call kept in `folder` (cacheDirectory("sky") when empty; no
// cache at all when that is empty too) under the same key. A sky that cannot be kept is still
// given.
platform::Expected<Sky> cachedSky(LocalDay first, int days, const platform::TimeZone& zone,
                                  const std::filesystem::path& folder = {});

}  // namespace nivora::tools::demo
