#include "tools/appgroup/AppGroupCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "NivoraWidgetExtension/Records/StoreKeys.h"
#include "PushAugmenter/StoreKeys.h"
#include "platform/defaults/PropertyListValue.h"
#include "platform/defaults/Settings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/CommandLine.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DeviceOptions.h"
#include "platform/foundation/ExitStatus.h"
#include "platform/foundation/Expected.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/Utf8.h"
#include "tools/appgroup/SeedDemo.h"
#include "tools/appgroup/SkyCache.h"

namespace nivora::tools {
namespace {

using platform::Data;
using platform::PropertyListValue;
using platform::UserDefaults;
using Json = platform::json::Json;

using platform::kCannotServe;
using platform::kMalformed;
using platform::kServed;

namespace demo = nivora::tools::demo;
namespace Key = nivora::SharedStoreKey;

// The program whose own standard store the alias "standard" names.
constexpr std::string_view kWidgetExtensionProgram = "NivoraWidgetExtension";

int fail(std::ostream& err, int code, std::string_view reason) {
  return platform::reportFailure(err, "appgroup", code, reason);
}

// The JSON form of a stored value: {"type":T,"value":V} plus "encoding" for data.
Json describe(const PropertyListValue& value) {
  Json json;
  json["type"] = value.type();
  if (const auto* data = value.get<Data>()) {
    const std::string_view bytes(reinterpret_cast<const char*>(data->data()), data->size());
    const bool text = platform::isValidUtf8(bytes);
    json["value"] = text ? std::string(bytes) : platform::base64Encoded(bytes);
    json["encoding"] = text ? "utf8" : "base64";
  } else if (const auto* string = value.get<std::string>()) {
    json["value"] = *string;
  } else if (const auto* integer = value.get<int64_t>()) {
    json["value"] = *integer;
  } else if (const auto* number = value.get<double>()) {
    json["value"] = *number;  // JSON has no infinity: printed as null
  } else if (const auto* flag = value.get<bool>()) {
    json["value"] = *flag;
  } else if (const auto* date = value.get<platform::Date>()) {
    const std::string text = platform::toISO8601(*date);
    json["value"] = text.empty() ? Json(nullptr) : Json(text);  // empty for a non-finite date
  }
  return json;
}

void print(std::ostream& out, const Json& json) {
  // A key or string read from the store need not be UTF-8; never let that abort the output.
  out << json.dump() << "\n";
}

struct Suite {
  std::string identifier;
  std::unique_ptr<UserDefaults> defaults;
};

// The suite identifier a GROUP argument names: an alias resolved, anything else as given.
std::string suiteIdentifier(const std::string& group) {
  if (group == "widgets") {
    return platform::setting(nivora::kWidgetAppGroupSetting, nivora::kDefaultWidgetAppGroup);
  }
  if (group == "push")
    return platform::setting(nivora::push::kPushAppGroupSetting,
                             nivora::push::kDefaultPushAppGroup);
  if (group == "standard") return std::string(kWidgetExtensionProgram) + ".standard";
  return group;
}

// Opens the suite GROUP names; "suite <identifier> <reason>" when it cannot be opened.
platform::Expected<Suite> openSuite(const std::string& group) {
  std::string identifier = suiteIdentifier(group);
  auto opened = group == "standard" ? UserDefaults::openStandard(kWidgetExtensionProgram)
                                    : UserDefaults::open(identifier);
  if (!opened) return platform::Error{"suite " + identifier + " " + opened.error()};
  return Suite{std::move(identifier), std::move(*opened)};
}

// The options of `write`; exactly one of them is given.
struct WriteOptions {
  std::optional<std::string> dataFile;
  std::optional<std::string> dataText;
  std::optional<std::string> string;
  std::optional<std::string> integer;
  std::optional<std::string> number;
  std::optional<std::string> flag;
  std::optional<std::string> date;
};

// The value to write, or the exit code after reporting why there is none: a value option that
// does not hold a value of its kind is a malformed command line; a file that cannot be read is a
// request that cannot be served.
platform::Expected<PropertyListValue> valueToWrite(const WriteOptions& options, int& code) {
  code = kCannotServe;
  if (options.dataFile) {
    const std::string& argument = *options.dataFile;
    if (argument.size() < 2 || argument.front() != '@') {
      code = kMalformed;
      return platform::Error{"--data expects @FILE"};
    }
    const std::filesystem::path path = argument.substr(1);
    // A folder opens as a stream on Linux but reads as nothing: refuse it before opening.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      return platform::Error{"cannot read " + path.string() + ": it is a folder"};
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) return platform::Error{"cannot read " + path.string()};
    Data bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return platform::Error{"cannot read " + path.string()};
    return PropertyListValue(std::move(bytes));
  }
  if (options.dataText) {
    return PropertyListValue(Data(options.dataText->begin(), options.dataText->end()));
  }
  if (options.string) return PropertyListValue(*options.string);
  code = kMalformed;
  if (options.integer) {
    const std::string& text = *options.integer;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
      return platform::Error{"bad --integer value \"" + text + "\": not a 64-bit whole number"};
    }
    return PropertyListValue(value);
  }
  if (options.number) {
    const std::string& text = *options.number;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
      return platform::Error{"bad --double value \"" + text + "\": not a number"};
    }
    if (std::isnan(value)) {
      return platform::Error{"bad --double value \"" + text + "\": NaN cannot be stored"};
    }
    return PropertyListValue(value);
  }
  if (options.flag) {
    if (*options.flag == "true") return PropertyListValue(true);
    if (*options.flag == "false") return PropertyListValue(false);
    return platform::Error{"bad --bool value \"" + *options.flag + "\": use true or false"};
  }
  if (options.date) {
    if (auto date = platform::parseISO8601(*options.date)) return PropertyListValue(*date);
    return platform::Error{"bad --date value \"" + *options.date +
                           "\": not an ISO-8601 instant such as 2024-05-10T21:00:00Z"};
  }
  return platform::Error{"write needs one value option"};
}

int runWrite(const std::string& group, const std::string& key, const WriteOptions& options,
             std::ostream& out, std::ostream& err) {
  // The value is checked before the suite is touched: a bad value must not create a suite.
  int code = kCannotServe;
  platform::Expected<PropertyListValue> value = valueToWrite(options, code);
  if (!value) return fail(err, code, value.error());
  auto suite = openSuite(group);
  if (!suite) return fail(err, kCannotServe, suite.error());
  if (platform::Status written = suite->defaults->set(key, *value); !written) {
    return fail(err, kCannotServe, "suite " + suite->identifier + " " + written.error());
  }
  print(out, Json{{"group", suite->identifier}, {"key", key}, {"type", value->type()}});
  return kServed;
}

int runRead(const std::string& group, const std::string& key, std::ostream& out,
            std::ostream& err) {
  auto suite = openSuite(group);
  if (!suite) return fail(err, kCannotServe, suite.error());
  // A value that cannot be read (a damaged suite, a value over the size limit) says why; only a
  // missing key is "no value".
  const auto value = suite->defaults->read(key);
  if (!value) return fail(err, kCannotServe, "suite " + suite->identifier + " " + value.error());
  if (!*value) {
    return fail(err, kCannotServe, "no value for key \"" + key + "\" in " + suite->identifier);
  }
  print(out, describe(**value));
  return kServed;
}

int runDelete(const std::string& group, const std::string& key, std::ostream& out,
              std::ostream& err) {
  auto suite = openSuite(group);
  if (!suite) return fail(err, kCannotServe, suite.error());
  if (platform::Status removed = suite->defaults->remove(key); !removed) {
    return fail(err, kCannotServe, "suite " + suite->identifier + " " + removed.error());
  }
  print(out, Json{{"group", suite->identifier}, {"key", key}});
  return kServed;
}

int runList(const std::string& group, std::ostream& out, std::ostream& err) {
  auto suite = openSuite(group);
  if (!suite) return fail(err, kCannotServe, suite.error());
  Json keys = Json::array();
  for (const std::string& key : suite->defaults->keys()) {
    const auto value = suite->defaults->object(key);
    // A row removed meanwhile is skipped; a damaged one is listed without a type.
    keys.push_back(Json{{"key", key}, {"type", value ? Json(value->type()) : Json(nullptr)}});
  }
  print(out, Json{{"group", suite->identifier}, {"keys", std::move(keys)}});
  return kServed;
}

// The options of `seed-demo`.
struct SeedOptions {
  std::optional<std::string> from;
  std::optional<int> days;
  std::string language = "en";
  std::optional<std::string> pictures;
  bool stress = false;
  platform::DeviceOptions device;
};

// A list of records as the main app stores it: the UTF-8 bytes of a JSON array of each record's
// own encoding (the widget extension's encoders, so its readers take back what is written).
template <typename Record>
Data storedArray(const std::vector<Record>& records) {
  Json array = Json::array();
  for (const Record& record : records) array.push_back(record.encode());
  const std::string text = array.dump();
  return Data(text.begin(), text.end());
}

// Writes one value, or reports why it could not be written.
platform::Status store(Suite& suite, std::string_view key, const PropertyListValue& value) {
  if (platform::Status written = suite.defaults->set(key, value); !written)
    return platform::Error{"suite " + suite.identifier + " " + written.error()};
  return platform::Status::success();
}

int runSeedDemo(const platform::CommandLine& line, const SeedOptions& options, std::ostream& out,
                std::ostream& err) {
  // Everything is checked and computed before a suite is touched: a bad command line or a range
  // the astronomy cannot serve writes nothing.
  platform::Expected<platform::DeviceSettings> settings = line.deviceSettings(options.device);
  if (!settings) return line.fail(err, kMalformed, settings.error());
  platform::Device::Override device(std::move(*settings));
  const platform::TimeZone zone = platform::TimeZone::current();

  const int days = options.days.value_or(30);
  if (days < demo::kMinDays || days > demo::kMaxDays) {
    return fail(err, kMalformed,
                "--days: must be " + std::to_string(demo::kMinDays) + "..." +
                    std::to_string(demo::kMaxDays) + ", not " + std::to_string(days));
  }
  std::optional<demo::LocalDay> first;
  if (options.from) {
    first = demo::parseLocalDay(*options.from);
    if (!first) {
      return fail(err, kMalformed,
                  "--from: \"" + *options.from + "\" is not a date YYYY-MM-DD in the years " +
                      std::to_string(demo::kFirstYear) + "..." + std::to_string(demo::kLastYear));
    }
  } else {
    first = demo::localDayOf(platform::Device::now(), zone);
  }
  if (!demo::fitsYears(*first, days)) {
    return fail(err, kMalformed,
                "--from/--days: " + demo::label(*first) + " and the " +
                    std::to_string(std::max(days, demo::kTransitDays)) +
                    " days after it must lie in the years " + std::to_string(demo::kFirstYear) +
                    "..." + std::to_string(demo::kLastYear));
  }
  if (options.language.empty()) return fail(err, kMalformed, "--language: empty");
  if (options.pictures && options.pictures->rfind("http://", 0) != 0 &&
      options.pictures->rfind("https://", 0) != 0) {
    return fail(err, kMalformed,
                "--pictures: \"" + *options.pictures + "\" is not an http:// or https:// URL");
  }

  // The sky is the same for every language of the same days and zone: computed once, kept.
  const platform::Expected<demo::Sky> sky = demo::cachedSky(*first, days, zone);
  if (!sky) return fail(err, kCannotServe, sky.error());
  const std::vector<nivora::WidgetCalendarData> calendar =
      demo::calendarDays(*sky, demo::displayNames(options.language));
  const std::unique_ptr<demo::DemoTexts> texts = demo::demoTexts(options.language, options.stress);
  const std::vector<nivora::WidgetTransitData> transits = demo::transits(*sky, *texts);
  const std::vector<nivora::WidgetAffirmationModel> affirmations =
      demo::affirmations(options.pictures, *texts);
  const demo::MoonEvent moonEvent = demo::nextFullMoon(*sky, *texts);
  const platform::Date firstDayStart = platform::Date::fromUnix(static_cast<double>(
      zone.unixSecondsOfWallTime(static_cast<int64_t>(calendar.front().from.unixSeconds()))));

  auto widgets = openSuite("widgets");
  if (!widgets) return fail(err, kCannotServe, widgets.error());
  auto standard = openSuite("standard");
  if (!standard) return fail(err, kCannotServe, standard.error());
  const struct {
    Suite& suite;
    std::string_view key;
    PropertyListValue value;
  } writes[] = {
      {*widgets, Key::calendarDatesWidgetData, PropertyListValue(storedArray(calendar))},
      {*widgets, Key::transitsWidgetData, PropertyListValue(storedArray(transits))},
      {*widgets, Key::affirmationsWidgetData, PropertyListValue(storedArray(affirmations))},
      {*widgets, Key::firstWidgetAffirmationLoadDate, PropertyListValue(firstDayStart)},
      {*widgets, Key::WidgetSavedLocaleKey, PropertyListValue(options.language)},
      {*standard, nivora::kSavedLocaleKey, PropertyListValue(options.language)},
  };
  for (const auto& write : writes) {
    if (const platform::Status stored = store(write.suite, write.key, write.value); !stored)
      return fail(err, kCannotServe, stored.error());
  }

  const demo::LocalDay last = demo::addingDays(*first, days - 1);
  Json transitRange = nullptr;
  if (!transits.empty()) {
    platform::Date finish = transits.front().finishAt;
    for (const nivora::WidgetTransitData& transit : transits)
      finish = std::max(finish, transit.finishAt);
    transitRange = Json{{"from", platform::toISO8601(transits.front().startsAt)},
                        {"to", platform::toISO8601(finish)}};
  }
  Json keys = Json::array();
  keys.push_back(Json{{"group", widgets->identifier},
                      {"key", Key::calendarDatesWidgetData},
                      {"type", "data"},
                      {"records", calendar.size()},
                      {"first", calendar.front().date},
                      {"last", calendar.back().date}});
  keys.push_back(Json{{"group", widgets->identifier},
                      {"key", Key::transitsWidgetData},
                      {"type", "data"},
                      {"records", transits.size()},
                      {"offered", std::move(transitRange)}});
  keys.push_back(Json{{"group", widgets->identifier},
                      {"key", Key::affirmationsWidgetData},
                      {"type", "data"},
                      {"records", affirmations.size()}});
  keys.push_back(Json{{"group", widgets->identifier},
                      {"key", Key::firstWidgetAffirmationLoadDate},
                      {"type", "date"},
                      {"value", platform::toISO8601(firstDayStart)}});
  keys.push_back(Json{{"group", widgets->identifier},
                      {"key", Key::WidgetSavedLocaleKey},
                      {"type", "string"},
                      {"value", options.language}});
  keys.push_back(Json{{"group", standard->identifier},
                      {"key", nivora::kSavedLocaleKey},
                      {"type", "string"},
                      {"value", options.language}});
  print(out, Json{{"from", demo::label(*first)},
                  {"to", demo::label(last)},
                  {"days", days},
                  {"timeZone", zone.identifier()},
                  {"language", options.language},
                  {"stress", options.stress},
                  {"keys", std::move(keys)},
                  // The attributes of the Live Activity the main app would start next.
                  {"moonEvent",
                   {{"eventId", moonEvent.eventId},
                    {"eventType", moonEvent.eventType},
                    {"eventTitle", moonEvent.eventTitle},
                    {"eventEndDate", moonEvent.date.secondsSinceReferenceDate}}}});
  return kServed;
}

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  platform::CommandLine line(
      "Reads and writes the key-value suites of the app groups (the main app's stand-in)",
      "appgroup");
  const char* groupHelp =
      "app-group identifier, or widgets, push or standard (the widget extension's own store)";

  std::string group;
  std::string key;
  WriteOptions options;
  platform::CommandLine::Command& write = line.subcommand("write", "Store one value under KEY");
  write.argument("GROUP", group, groupHelp).argument("KEY", key, "the key");
  write.exactlyOneOf("value", "the value, exactly one of",
                     {{"--data", &options.dataFile, "data: the bytes of FILE, given as @FILE"},
                      {"--data-text", &options.dataText, "data: the UTF-8 bytes of TEXT (JSON)"},
                      {"--string", &options.string, "a string"},
                      {"--integer", &options.integer, "a signed 64-bit integer"},
                      {"--double", &options.number, "a double"},
                      {"--bool", &options.flag, "true or false"},
                      {"--date", &options.date, "an ISO-8601 instant"}});

  platform::CommandLine::Command& read =
      line.subcommand("read", "Print the value under KEY as JSON");
  read.argument("GROUP", group, groupHelp).argument("KEY", key, "the key");

  platform::CommandLine::Command& remove = line.subcommand("delete", "Remove KEY");
  remove.argument("GROUP", group, groupHelp).argument("KEY", key, "the key");

  line.subcommand("list", "Print every key and its type as JSON")
      .argument("GROUP", group, groupHelp);

  SeedOptions seed;
  platform::CommandLine::Command& seedDemo = line.subcommand(
      "seed-demo",
      "Store what the main app would: lunar days, transits, affirmations, the saved language");
  seedDemo.option("--from", seed.from, "first local day, YYYY-MM-DD (default: today in the zone)")
      .option("--days", seed.days,
              "how many days of calendar records, " + std::to_string(demo::kMinDays) + "..." +
                  std::to_string(demo::kMaxDays) + " (default 30)")
      .option("--language", seed.language,
              "the saved language code (default en); the content is written in that language")
      .flag("--stress", seed.stress,
            "the hardest real content instead: the language's longest titles, compounds, line "
            "feeds, emoji and symbols, right-to-left quotations, numbers in other scripts")
      .option("--pictures", seed.pictures,
              "URL base of the affirmation pictures (default: one that gives no picture)")
      .deviceOptions(seed.device);

  if (const std::optional<int> status = line.parse(argc, argv, out, err)) return *status;

  if (seedDemo.chosen()) return runSeedDemo(line, seed, out, err);
  if (write.chosen()) return runWrite(group, key, options, out, err);
  if (read.chosen()) return runRead(group, key, out, err);
  if (remove.chosen()) return runDelete(group, key, out, err);
  return runList(group, out, err);
}

}  // namespace

int runAppGroup(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  return platform::runGuarded("appgroup", err, [&] { return run(argc, argv, out, err); });
}

}  // namespace nivora::tools
