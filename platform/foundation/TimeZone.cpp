#include "platform/foundation/TimeZone.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

#include "platform/foundation/Device.h"

namespace platform {
namespace {

constexpr double kOffsetRangeSeconds = 4e12;  // about 126 000 years either side of 1970

}  // namespace

struct TimeZone::Impl {
  std::unique_ptr<const icu::TimeZone> zone;
};

TimeZone::TimeZone(std::string identifier, std::shared_ptr<const Impl> impl)
    : identifier_(std::move(identifier)), impl_(std::move(impl)) {}

std::optional<TimeZone> TimeZone::named(std::string_view ianaId) {
  if (ianaId.empty()) return std::nullopt;
  const icu::UnicodeString id = icu::UnicodeString::fromUTF8(
      icu::StringPiece(ianaId.data(), static_cast<int32_t>(ianaId.size())));
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
  if (!zone || *zone == icu::TimeZone::getUnknown()) return std::nullopt;
  icu::UnicodeString resolved;
  zone->getID(resolved);
  std::string identifier;
  resolved.toUTF8String(identifier);
  // ICU answers every id it does not know with the unknown zone (offset 0) instead of failing.
  if (identifier.empty() || identifier == "Etc/Unknown") return std::nullopt;
  return TimeZone(std::move(identifier), std::make_shared<const Impl>(Impl{std::move(zone)}));
}

TimeZone TimeZone::utc() {
  static const TimeZone kUtc = *named("UTC");
  return kUtc;
}

TimeZone TimeZone::current() {
  if (auto zone = named(Device::timeZoneIdentifier())) return *zone;
  return utc();
}

int TimeZone::secondsFromGMT(Date date) const {
  double unixSeconds = date.unixSeconds();
  if (!std::isfinite(unixSeconds)) return 0;
  // Far past and future use the zone's last known rule; this keeps ICU's arithmetic in range.
  unixSeconds = std::clamp(unixSeconds, -kOffsetRangeSeconds, kOffsetRangeSeconds);
  UErrorCode status = U_ZERO_ERROR;
  int32_t rawOffset = 0;
  int32_t dstOffset = 0;
  impl_->zone->getOffset(std::floor(unixSeconds * 1000.0), false, rawOffset, dstOffset, status);
  if (U_FAILURE(status)) return 0;
  return (rawOffset + dstOffset) / 1000;
}

}  // namespace platform
