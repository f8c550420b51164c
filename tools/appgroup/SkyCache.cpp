#include "tools/appgroup/SkyCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/foundation/AsideFile.h"
#include "platform/foundation/CacheDirectory.h"
#include "platform/foundation/FileContents.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Json.h"

namespace nivora::tools::demo {

namespace astro = platform::astronomy;
namespace fs = std::filesystem;
using platform::Date;
using platform::Error;
using platform::Expected;
using Json = platform::json::Json;

namespace {

// A sky file is a few kilobytes; anything much larger is not one of ours.
constexpr size_t kMaxSkyFile = 4 * 1024 * 1024;
constexpr std::string_view kPrefix = "sky-";
constexpr std::string_view kSuffix = ".json";

// 64-bit FNV-1a: a name for a key, which the file then holds in full.
std::string digestOf(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

std::optional<astro::Body> bodyNamed(std::string_view name) {
  for (astro::Body body : astro::kBodies)
    if (astro::bodyName(body) == name) return body;
  return std::nullopt;
}

Expected<int64_t> integerIn(const Json& json, int64_t lowest, int64_t highest) {
  auto value = platform::json::asInteger(json);
  if (!value) return value;
  if (*value < lowest || *value > highest) return Error{"out of range"};
  return value;
}

// Keeps the most recent kKeptSkies sky files of `folder`; the others go.
void prune(const fs::path& folder) {
  platform::FileSystem& files = platform::currentFileSystem();
  auto listed = files.list(folder);
  if (!listed) return;
  std::vector<std::pair<fs::file_time_type, fs::path>> skies;
  for (const fs::path& path : *listed) {
    const std::string name = path.filename().string();
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue;
    const auto status = files.status(path, platform::FollowLinks::no);
    if (status && status->type == platform::FileType::regular)
      skies.emplace_back(status->modified, path);
  }
  if (skies.size() <= kKeptSkies) return;
  std::sort(skies.begin(), skies.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = kKeptSkies; i < skies.size(); ++i) (void)files.remove(skies[i].second);
}

}  // namespace

Json encodeSky(const Sky& sky) {
  Json json;
  json["first"] = label(sky.first);
  json["calendar"] = Json::array();
  for (const Sky::Day& day : sky.calendar) {
    Json entry = Json::array();
    entry.push_back(day.moonDay);
    entry.push_back(day.phaseTitle);
    entry.push_back(day.picture);
    entry.push_back(day.sign);
    json["calendar"].push_back(std::move(entry));
  }
  json["transits"] = Json::array();
  for (const Sky::Transit& transit : sky.transits) {
    Json entry;
    entry["body"] = std::string(astro::bodyName(transit.body));
    entry["retrograde"] = transit.retrograde;
    entry["sign"] = transit.sign;
    entry["event"] = platform::json::encodeDate(transit.event);
    entry["eventEnd"] = platform::json::encodeDate(transit.eventEnd);
    entry["hasExit"] = transit.hasExit;
    entry["startsAt"] = platform::json::encodeDate(transit.startsAt);
    entry["finishAt"] = platform::json::encodeDate(transit.finishAt);
    json["transits"].push_back(std::move(entry));
  }
  if (sky.fullMoon) {
    json["fullMoon"]["date"] = platform::json::encodeDate(sky.fullMoon->date);
    json["fullMoon"]["sign"] = sky.fullMoon->sign;
  }
  return json;
}

Expected<Sky> decodeSky(const Json& json) {
  if (!json.is_object()) return Error{"a sky is an object"};
  Sky sky;
  const std::optional<LocalDay> first =
      json["first"].is_string() ? parseLocalDay(json["first"].get<std::string>()) : std::nullopt;
  if (!first) return Error{"first: expected a date YYYY-MM-DD"};
  sky.first = *first;
  const Json& calendar = json["calendar"];
  if (!calendar.is_array() || calendar.size() < kMinDays || calendar.size() > kMaxDays)
    return Error{"calendar: expected 1 to 400 days"};
  for (const Json& entry : calendar) {
    if (!entry.is_array() || entry.size() != 4) return Error{"calendar: expected 4 numbers a day"};
    const auto moonDay = integerIn(entry[0], 1, 31);
    const auto phase = integerIn(entry[1], 0, 7);
    const auto picture = integerIn(entry[2], 1, 30);
    const auto sign = integerIn(entry[3], 1, 12);
    if (!moonDay || !phase || !picture || !sign) return Error{"calendar: a day out of range"};
    sky.calendar.push_back({*moonDay, static_cast<int>(*phase), *picture, static_cast<int>(*sign)});
  }
  const Json& transits = json["transits"];
  if (!transits.is_array()) return Error{"transits: expected an array"};
  for (const Json& entry : transits) {
    platform::json::ObjectReader r(entry, "transit");
    const std::string body = r.string("body");
    Sky::Transit transit;
    transit.retrograde = r.boolean("retrograde");
    const int64_t sign = r.integer("sign");
    transit.event = r.date("event");
    transit.eventEnd = r.date("eventEnd");
    transit.hasExit = r.boolean("hasExit");
    transit.startsAt = r.date("startsAt");
    transit.finishAt = r.date("finishAt");
    if (auto checked = r.finish(0); !checked) return Error{checked.error()};
    const std::optional<astro::Body> named = bodyNamed(body);
    if (!named || *named == astro::Body::sun || sign < (transit.retrograde ? 0 : 1) || sign > 12)
      return Error{"transit: unknown body or sign"};
    transit.body = *named;
    transit.sign = static_cast<int>(sign);
    sky.transits.push_back(transit);
  }
  // Every sky has its first full moon; a kept one without it is damaged.
  if (const Json& moon = json["fullMoon"]; moon.is_null()) {
    return Error{"fullMoon: missing"};
  } else {
    platform::json::ObjectReader r(moon, "fullMoon");
    Sky::FullMoon fullMoon{r.date("date"), static_cast<int>(r.integer("sign"))};
    if (auto checked = r.finish(0); !checked) return Error{checked.error()};
    if (fullMoon.sign < 1 || fullMoon.sign > 12) return Error{"fullMoon: sign out of range"};
    sky.fullMoon = fullMoon;
  }
  return sky;
}

// The program that computes skies, as the file it runs from: another build may compute them
// otherwise, so its skies are its own.
std::string programIdentity() {
  struct stat self {};
  if (::stat("/proc/self/exe", &self) != 0) return "unknown";
  return std::to_string(self.st_size) + "-" + std::to_string(self.st_mtim.tv_sec) + "." +
         std::to_string(self.st_mtim.tv_nsec);
}

std::string skyKey(LocalDay first, int days, const platform::TimeZone& zone) {
  // The instants the sky is computed from: each day's local start and noon in the zone, over the
  // days and the transits' span.
  std::string instants;
  const int span = std::max(days, kTransitDays) + 1;
  for (int day = 0; day < span; ++day) {
    for (const int64_t seconds : {int64_t{0}, int64_t{12 * 3600}}) {
      instants += std::to_string(localInstant(addingDays(first, day), zone, seconds).unixSeconds());
      instants += ',';
    }
  }
  static const std::string program = programIdentity();
  return "sky v2 " + program + " " + label(first) + " " + std::to_string(days) + " " +
         zone.identifier() + " " + digestOf(instants);
}

Expected<Sky> cachedSky(LocalDay first, int days, const platform::TimeZone& zone,
                        const fs::path& folder) {
  const fs::path place = folder.empty() ? platform::cacheDirectory("sky") : folder;
  if (place.empty()) return computeSky(first, days, zone);
  const std::string key = skyKey(first, days, zone);
  const fs::path file = place / (std::string(kPrefix) + digestOf(key) + std::string(kSuffix));
  if (const Expected<std::string> kept = platform::readFile(file, kMaxSkyFile)) {
    if (auto parsed = platform::json::parse(*kept); parsed && parsed->is_object() &&
                                                    (*parsed)["key"].is_string() &&
                                                    (*parsed)["key"].get<std::string>() == key) {
      if (auto sky = decodeSky((*parsed)["sky"]);
          sky && sky->first == first && sky->calendar.size() == static_cast<size_t>(days))
        return sky;
    }
  }
  Expected<Sky> sky = computeSky(first, days, zone);
  if (!sky) return sky;
  Json kept;
  kept["key"] = key;
  kept["sky"] = encodeSky(*sky);
  // A cache that cannot be written is only a slower next seeding.
  if (platform::currentFileSystem().createDirectories(place).ok() &&
      platform::writeFileAtomically(file, kept.dump()).ok()) {
    prune(place);
  }
  return sky;
}

}  // namespace nivora::tools::demo
