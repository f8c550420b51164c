#include "platform/foundation/Device.h"

#include <cstdlib>
#include <mutex>

#include "platform/foundation/internal/ZoneFile.h"

namespace platform {
namespace {

std::mutex& deviceMutex() {
  static std::mutex mutex;
  return mutex;
}

DeviceSettings& deviceState() {
  static DeviceSettings settings = DeviceSettings::fromEnvironment();
  return settings;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read once at start
  return value ? std::string(value) : std::string();
}

}  // namespace

std::string localeIdentifierFromPosix(const std::string& posixName) {
  std::string name = posixName.substr(0, posixName.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return "en_US_POSIX";
  return name;
}

DeviceSettings DeviceSettings::fromEnvironment() {
  DeviceSettings settings;
  settings.clock = std::make_shared<SystemClock>();
  std::string tz = environment("TZ");
  if (!tz.empty() && tz.front() == ':') tz.erase(0, 1);
  settings.timeZoneIdentifier = tz.empty() ? foundation_internal::hostZoneName() : tz;
  std::string locale = environment("LC_ALL");
  if (locale.empty()) locale = environment("LC_MESSAGES");
  if (locale.empty()) locale = environment("LANG");
  settings.localeIdentifier = localeIdentifierFromPosix(locale);
  return settings;
}

Date Device::now() { return clock()->now(); }

std::shared_ptr<const Clock> Device::clock() {
  std::lock_guard lock(deviceMutex());
  return deviceState().clock;
}

std::string Device::timeZoneIdentifier() {
  std::lock_guard lock(deviceMutex());
  return deviceState().timeZoneIdentifier;
}

std::string Device::localeIdentifier() {
  std::lock_guard lock(deviceMutex());
  return deviceState().localeIdentifier;
}

void Device::configure(DeviceSettings settings) {
  std::lock_guard lock(deviceMutex());
  if (!settings.clock) settings.clock = std::make_shared<SystemClock>();
  deviceState() = std::move(settings);
}

DeviceSettings Device::current() {
  std::lock_guard lock(deviceMutex());
  return deviceState();
}

Device::Override::Override(DeviceSettings settings) : previous_(Device::current()) {
  Device::configure(std::move(settings));
}

Device::Override::Override(Date now, std::string timeZone, std::string locale)
    : Override(DeviceSettings{std::make_shared<SystemClock>(now), std::move(timeZone),
                              std::move(locale)}) {}

Device::Override::Override(std::shared_ptr<const Clock> clock) : previous_(Device::current()) {
  DeviceSettings settings = previous_;
  settings.clock = std::move(clock);
  Device::configure(std::move(settings));
}

Device::Override::~Override() { Device::configure(std::move(previous_)); }

}  // namespace platform
