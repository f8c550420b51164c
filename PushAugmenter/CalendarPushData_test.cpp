#include "PushAugmenter/CalendarPushData.h"

#include <gtest/gtest.h>

#include <fstream>

#include "PushAugmenter/TestEnvironment.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/testing/TestSupport.h"

namespace nivora::push {
namespace {

using platform::json::Json;

using platform::Date;
using platform::Device;

using platform::testing::at;

class CalendarPushDataTest : public testing::PushAugmenterTest {};

TEST(CalendarPushData, DecodesThreeRequiredTextsAndIgnoresTheRest) {
  const CalendarPushData day{"2024-03-09", "Body", "https://example.com/a.png"};
  EXPECT_EQ(*decodeCalendarPushData(encodeCalendarPushData(day)), day);
  EXPECT_EQ(*decodeCalendarPushData(Json::parse(R"({"date":"2024-03-09","body":"Body",
      "imageUrl":"https://example.com/a.png","lunarDay":4,"extra":null})")),
            day);
  const std::pair<const char*, const char*> failures[] = {
      {R"({"date":"2024-03-09","body":"B"})", "CalendarPushData.imageUrl: missing"},
      {R"({"date":20240309,"body":"B","imageUrl":"u"})", "CalendarPushData.date"},
      {R"({"date":"2024-03-09","body":null,"imageUrl":"u"})", "CalendarPushData.body"},
      {R"(["2024-03-09","B","u"])", "expected an object"},
  };
  for (const auto& [text, errorPart] : failures) {
    SCOPED_TRACE(text);
    const auto decoded = decodeCalendarPushData(Json::parse(text));
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().find(errorPart), std::string::npos) << decoded.error();
  }
}

TEST(CalendarDayKey, TheDevicesTimeZoneDecidesTheDay) {
  const struct {
    const char* now;
    const char* zone;
    const char* locale;
    const char* key;
  } cases[] = {
      {"2024-03-08T23:30:00Z", "UTC", "en_US", "2024-03-08"},
      {"2024-03-08T23:30:00Z", "Europe/Berlin", "en_US", "2024-03-09"},  // 00:30 local
      {"2024-03-09T04:30:00Z", "America/New_York", "en_US", "2024-03-08"},
      {"2024-03-08T10:30:00Z", "Pacific/Kiritimati", "en_US", "2024-03-09"},  // UTC+14
      {"2024-03-09T18:29:00Z", "Asia/Kolkata", "hi_IN", "2024-03-09"},        // 23:59 local
      {"2024-03-09T18:30:00Z", "Asia/Kolkata", "hi_IN", "2024-03-10"},
      {"2024-12-31T23:00:00Z", "Europe/Paris", "fr_FR", "2025-01-01"},
      // Locales with other digits or calendars still give the records' form.
      {"2024-03-09T12:00:00Z", "Africa/Cairo", "ar_EG", "2024-03-09"},
      {"2024-03-09T12:00:00Z", "Asia/Tehran", "fa_IR", "2024-03-09"},
      {"2024-03-09T12:00:00Z", "Asia/Bangkok", "th_TH", "2024-03-09"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.now) + " " + c.zone + " " + c.locale);
    Device::Override device(at(c.now), c.zone, c.locale);
    EXPECT_EQ(calendarDayKey(Device::now()), c.key);
  }
}

TEST(CalendarDayKey, TheDevicesOwnLocaleWouldNeverMatch) {
  // Why the key is formatted with a fixed locale: in Arabic the device's digits are not ASCII.
  const platform::DateFormatter deviceFormatter("yyyy-MM-dd", platform::Locale("ar_EG"),
                                                *platform::TimeZone::named("UTC"));
  EXPECT_NE(deviceFormatter.string(at("2024-03-09T12:00:00Z")), "2024-03-09");
}

TEST_F(CalendarPushDataTest, TodayIsTheFirstRecordOfTodaysDateInStoredOrder) {
  const struct {
    const char* name;
    std::string stored;  // JSON text; "" for nothing stored
    std::optional<std::string> body;
  } cases[] = {
      {"nothing stored", "", std::nullopt},
      {"two records for today", R"([{"date":"2024-03-08","body":"B0","imageUrl":"u"},
          {"date":"2024-03-09","body":"B1","imageUrl":"u1"},
          {"date":"2024-03-09","body":"B2","imageUrl":"u2"}])",
       "B1"},
      {"no leading zeros", R"([{"date":"2024-3-9","body":"B","imageUrl":"u"}])", std::nullopt},
      {"another day only", R"([{"date":"2024-03-10","body":"B","imageUrl":"u"}])", std::nullopt},
      {"empty list", "[]", std::nullopt},
      {"one record lacks imageUrl", R"([{"date":"2024-03-09","body":"B","imageUrl":"u"},
          {"date":"2024-03-10","body":"B"}])",
       std::nullopt},
      {"not an array", R"({"date":"2024-03-09","body":"B","imageUrl":"u"})", std::nullopt},
      {"not JSON", "[{", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored.empty()) {
      ASSERT_TRUE(platform::UserDefaults::open(PushAugmenterAppGroup())
                      .value()
                      ->remove(PushAugmenterSuiteKey::CalendarPush_DaysData)
                      .ok());
    } else {
      putDaysJson(c.stored);
    }
    const std::optional<CalendarPushData> today = todayCalendarPushData();
    EXPECT_EQ(today ? std::optional(today->body) : std::nullopt, c.body);
  }
}

TEST_F(CalendarPushDataTest, AroundMidnightTheLocalDayWins) {
  putDays({{"2024-03-08", "Friday", "u"}, {"2024-03-09", "Saturday", "u"}});
  Device::Override utc(at("2024-03-08T23:30:00Z"), "UTC", "en_US");
  EXPECT_EQ(todayCalendarPushData()->body, "Friday");
  Device::Override berlin(at("2024-03-08T23:30:00Z"), "Europe/Berlin", "en_US");
  EXPECT_EQ(todayCalendarPushData()->body, "Saturday");
}

TEST_F(CalendarPushDataTest, OnlyADataValueIsRead) {
  const std::string list = R"([{"date":"2024-03-09","body":"B","imageUrl":"u"}])";
  put(PushAugmenterSuiteKey::CalendarPush_DaysData, list);  // a string, not data
  EXPECT_EQ(todayCalendarPushData(), std::nullopt);
  putDaysJson(list);
  EXPECT_EQ(todayCalendarPushData()->body, "B");
}

TEST_F(CalendarPushDataTest, ADamagedSuiteGivesNoDayAndStaysUntouched) {
  const auto folder = groups_.path() / PushAugmenterAppGroup();
  std::filesystem::create_directories(folder);
  const std::string garbage = "not a database";
  std::ofstream(folder / "defaults.sqlite", std::ios::binary) << garbage;
  EXPECT_EQ(todayCalendarPushData(), std::nullopt);
  std::ifstream in(folder / "defaults.sqlite", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

// A stored list is refused by its size before anything is decoded: a list at the limit is read,
// one byte more gives no day and says why, even when it holds today's record.
TEST_F(CalendarPushDataTest, AStoredListOverTheSizeLimitIsRefusedWithAReason) {
  const std::string list =
      Json::array({encodeCalendarPushData({"2024-03-09", "Today", "https://example.com/t.png"})})
          .dump();
  const struct {
    size_t size;
    bool read;
  } cases[] = {{kMaxCalendarDaysBytes, true}, {kMaxCalendarDaysBytes + 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    output_.str("");
    std::string padded = list;
    padded.resize(c.size, ' ');  // whitespace after the array is still valid JSON
    const platform::Data bytes(padded.begin(), padded.end());
    const auto decoded = decodeCalendarPushDays(bytes);
    putDaysJson(padded);
    const std::optional<CalendarPushData> today = todayCalendarPushData();
    if (c.read) {
      ASSERT_TRUE(decoded.ok()) << decoded.error();
      ASSERT_TRUE(today);
      EXPECT_EQ(today->body, "Today");
      EXPECT_TRUE(logLines().empty());
    } else {
      const std::string reason =
          "the stored calendar days (4194305 bytes) are larger than "
          "4194304 bytes";
      ASSERT_FALSE(decoded.ok());
      EXPECT_EQ(decoded.error(), reason);
      EXPECT_EQ(today, std::nullopt);
      EXPECT_EQ(logLines(), std::vector<std::string>{"error " + reason});
    }
  }
}

}  // namespace
}  // namespace nivora::push
