#include "tools/gallery/GalleryRecords.h"

#include <charconv>

#include "NivoraWidgetExtension/Records/StoreKeys.h"
#include "NivoraWidgetExtension/Records/WidgetAffirmationModel.h"
#include "NivoraWidgetExtension/Records/WidgetCalendarData.h"
#include "NivoraWidgetExtension/Records/WidgetTransitData.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Json.h"
#include "tools/gallery/GalleryStores.h"

namespace nivora::tools {

namespace fs = std::filesystem;
using platform::Error;
using platform::Expected;
using platform::PropertyListValue;
using Json = platform::json::Json;
using Kind = EditableRecord::Kind;

namespace {

// A stored value as large as the store keeps.
constexpr size_t kMaxText = 8 * 1024 * 1024;

const EditableRecord* recordNamed(const std::string& key) {
  for (const EditableRecord& record : editableRecords())
    if (record.key == key) return &record;
  return nullptr;
}

// Whether the widget store exists: reading one that does not must not make it.
bool storeExists(const fs::path& root) {
  std::error_code error;
  return fs::exists(root / widgetSuiteName(), error);
}

Expected<std::unique_ptr<platform::UserDefaults>> widgets(const fs::path& root) {
  auto opened = platform::UserDefaults::open(root, widgetSuiteName());
  if (!opened) return Error{"the widget store " + opened.error()};
  return opened;
}

// Why the widgets would not read `text` as the record's value; none when they would.
std::optional<std::string> refusal(const EditableRecord& record, const std::string& text) {
  const platform::Data bytes(text.begin(), text.end());
  const auto reason = [](const auto& decoded) -> std::optional<std::string> {
    if (decoded) return std::nullopt;
    return decoded.error();
  };
  switch (record.kind) {
    case Kind::calendarDays:
      return reason(
          platform::json::decodeArray<WidgetCalendarData>(bytes, WidgetCalendarData::decode));
    case Kind::transits:
      return reason(
          platform::json::decodeArray<WidgetTransitData>(bytes, WidgetTransitData::decode));
    case Kind::affirmations:
      return reason(platform::json::decodeArray<WidgetAffirmationModel>(
          bytes, WidgetAffirmationModel::decode));
    default:
      return std::nullopt;
  }
}

// The value `text` stands for, as the main app would store it.
Expected<PropertyListValue> valueOf(const EditableRecord& record, const std::string& text) {
  if (text.size() > kMaxText) return Error{"larger than " + std::to_string(kMaxText) + " bytes"};
  switch (record.kind) {
    case Kind::text:
      return PropertyListValue(text);
    case Kind::integer: {
      int64_t value = 0;
      const char* end = text.data() + text.size();
      const auto [at, error] = std::from_chars(text.data(), end, value);
      if (text.empty() || error != std::errc() || at != end)
        return Error{"expected a whole number, found \"" + text + "\""};
      return PropertyListValue(value);
    }
    case Kind::date: {
      const std::optional<platform::Date> date = platform::parseISO8601(text);
      if (!date) return Error{"expected an ISO-8601 instant such as 2025-01-10T00:00:00Z"};
      return PropertyListValue(*date);
    }
    default:
      if (std::optional<std::string> why = refusal(record, text)) return Error{*why};
      return PropertyListValue(platform::Data(text.begin(), text.end()));
  }
}

// How the page shows a stored value.
std::string textOf(const PropertyListValue& value) {
  if (const auto* data = value.get<platform::Data>()) {
    const std::string text(data->begin(), data->end());
    // Stored JSON is shown one member a line; anything else as it is.
    if (auto parsed = platform::json::parse(text)) return parsed->dump(2);
    return text;
  }
  if (const auto* text = value.get<std::string>()) return *text;
  if (const auto* integer = value.get<int64_t>()) return std::to_string(*integer);
  if (const auto* number = value.get<double>()) return Json(*number).dump();
  if (const auto* flag = value.get<bool>()) return *flag ? "true" : "false";
  if (const auto* date = value.get<platform::Date>()) return platform::toISO8601(*date);
  return "";
}

}  // namespace

const std::vector<EditableRecord>& editableRecords() {
  using namespace SharedStoreKey;
  static const std::vector<EditableRecord> records = {
      {std::string(calendarDatesWidgetData), "Calendar days",
       "The moon calendar's lunar days: one record a local day (dates in seconds since 2001).",
       Kind::calendarDays},
      {std::string(transitsWidgetData), "Transits",
       "The planetary transits widget's transits (dates in seconds since 2001).", Kind::transits},
      {std::string(transitsWidgetPagerCounter), "Transits pager counter",
       "How many times the pager button was pressed; the transit shown is this modulo the day's "
       "transits.",
       Kind::integer},
      {std::string(affirmationsWidgetData), "Affirmations",
       "The daily affirmation widget's list, shown one a local day.", Kind::affirmations},
      {std::string(firstWidgetAffirmationLoadDate), "First affirmation day",
       "The day the affirmation rotation started.", Kind::date},
      {std::string(WidgetSavedLocaleKey), "Saved language",
       "The language the main app saved. The gallery draws every language with its own saved "
       "language; this is what a widget on the phone would read.",
       Kind::text},
  };
  return records;
}

Expected<GalleryRecords> GalleryRecords::open(const fs::path& root) {
  GalleryRecords records;
  records.root_ = root;
  if (!storeExists(root)) {
    for (const EditableRecord& record : editableRecords()) records.seed_[record.key] = std::nullopt;
    return records;
  }
  auto store = widgets(root);
  if (!store) return Error{store.error()};
  for (const EditableRecord& record : editableRecords()) {
    auto value = (*store)->read(record.key);
    if (!value) return Error{"the widget store: " + record.key + ": " + value.error()};
    records.seed_[record.key] = *value;
  }
  return records;
}

bool GalleryRecords::seeded(const std::string& key) const {
  const auto found = seed_.find(key);
  return found != seed_.end() && found->second.has_value();
}

Expected<std::string> GalleryRecords::text(const std::string& key) const {
  if (!recordNamed(key)) return Error{"no record " + key};
  if (!storeExists(root_)) return std::string();
  auto store = widgets(root_);
  if (!store) return Error{store.error()};
  auto value = (*store)->read(key);
  if (!value) return Error{value.error()};
  return *value ? textOf(**value) : std::string();
}

Expected<std::string> GalleryRecords::save(const std::string& key, const std::string& text) {
  const EditableRecord* record = recordNamed(key);
  if (!record) return Error{"no record " + key};
  Expected<PropertyListValue> value = valueOf(*record, text);
  if (!value) return Error{record->title + ": " + value.error()};
  auto store = widgets(root_);
  if (!store) return Error{store.error()};
  if (platform::Status written = (*store)->set(key, *value); !written)
    return Error{"the widget store: " + written.error()};
  return textOf(*value);
}

Expected<std::string> GalleryRecords::revert(const std::string& key) {
  const EditableRecord* record = recordNamed(key);
  if (!record) return Error{"no record " + key};
  auto store = widgets(root_);
  if (!store) return Error{store.error()};
  const std::optional<PropertyListValue>& seed = seed_.at(key);
  platform::Status done = seed ? (*store)->set(key, *seed) : (*store)->remove(key);
  if (!done) return Error{"the widget store: " + done.error()};
  return seed ? textOf(*seed) : std::string();
}

}  // namespace nivora::tools
