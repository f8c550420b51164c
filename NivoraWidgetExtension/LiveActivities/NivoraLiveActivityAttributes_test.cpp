/*
 * Checks the attributes and content state as they pass through JSON, and the link built from them.
 * Attributes decode strictly, so a missing or mistyped member fails the decode, while the content
 * state falls back to defaults and fails here for a document that is not an object. Further tests
 * cover equality and hashing of states, the icon and raw value of the event types, and the URL's
 * item order, escaping and date range. The tests share nothing but the constant JSON text, which
 * is parsed afresh for every use.
 */
#include "NivoraWidgetExtension/LiveActivities/NivoraLiveActivityAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

namespace nivora {
namespace {

using platform::Date;
using platform::json::Json;
using ContentState = NivoraLiveActivityAttributes::ContentState;

// The half second shows that fractions survive decoding and encoding, and the `extra` member that
// unknown members do not make strict decoding fail.
const char* kAttributes =
    R"({"eventId":"e1","eventType":"new_moon","eventTitle":"New Moon in Capricorn",
        "eventEndDate":725846400.5,"extra":[1]})";

TEST(NivoraLiveActivityAttributes, DecodesTheStrictAttributes) {
  auto attributes = NivoraLiveActivityAttributes::decode(Json::parse(kAttributes));
  ASSERT_TRUE(attributes.ok()) << attributes.error();
  EXPECT_EQ(attributes->eventType, EventType::newMoon);
  EXPECT_EQ(attributes->eventTitle, "New Moon in Capricorn");
  EXPECT_EQ(NivoraLiveActivityAttributes::decode(attributes->encode()).value(), *attributes);

  // Each row changes one member of a valid document, so a failure can come from that member alone.
  // A JSON null in the table is an instruction to erase the member, so an explicit null is not
  // what gets decoded.
  const struct {
    const char* member;
    Json value;  // null: removed
  } failing[] = {
      {"eventType", "New_Moon"}, {"eventType", "newMoon"}, {"eventType", ""},
      {"eventTitle", nullptr},   {"eventId", 7},           {"eventEndDate", "2024-01-01T00:00:00Z"},
  };
  for (const auto& c : failing) {
    SCOPED_TRACE(std::string(c.member) + " " + c.value.dump());
    Json value = Json::parse(kAttributes);
    if (c.value.is_null()) {
      value.erase(c.member);
    } else {
      value[c.member] = c.value;
    }
    EXPECT_FALSE(NivoraLiveActivityAttributes::decode(value).ok());
  }
}

// Wrong types count as absent: "no" for `placeholder` gives true, and "x" for `sentAt` gives none.
// A good member is kept beside a bad one, as in the row with a null `placeholder` and `sentAt` 5.
TEST(NivoraLiveActivityAttributes, ContentStateTakesDefaultsForWrongTypes) {
  const struct {
    const char* json;
    ContentState expected;
  } cases[] = {
      {"{}", {true, std::nullopt}},
      {R"({"placeholder":false})", {false, std::nullopt}},
      {R"({"placeholder":"no","sentAt":"x"})", {true, std::nullopt}},
      {R"({"placeholder":null,"sentAt":5})", {true, 5.0}},
      {R"({"sentAt":1.25,"other":true})", {true, 1.25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto state = ContentState::decode(Json::parse(c.json));
    ASSERT_TRUE(state.ok()) << state.error();
    EXPECT_EQ(*state, c.expected);
    // The marker depends on `sentAt` being present, not on `placeholder`: the row with false and
    // no `sentAt` requests none.
    EXPECT_EQ(markerRequested(*state), c.expected.sentAt.has_value());
  }
  EXPECT_FALSE(ContentState::decode(Json::parse("[]")).ok());
  // An empty `sentAt` is left out of the JSON altogether rather than written as null.
  EXPECT_EQ(ContentState{}.encode(), Json::parse(R"({"placeholder":true})"));
  EXPECT_EQ((ContentState{false, 3.5}).encode(),
            Json::parse(R"({"placeholder":false,"sentAt":3.5})"));
}

TEST(NivoraLiveActivityAttributes, ContentStatesAreEqualOverBothMembers) {
  // A repeated update is the same state; any member that differs makes a new one.
  const std::unordered_set<ContentState> states = {
      {true, std::nullopt}, {true, std::nullopt}, {false, std::nullopt}, {true, 0.0},
      {true, -0.0},         {true, 5.0},          {false, 5.0},          {true, 5.0}};
  // Eight entries leave five: two repeats collapse, and 0.0 joins -0.0. Those two compare equal
  // but differ in their bits, so the hash must map both to one value or the set would hold six.
  EXPECT_EQ(states.size(), 5u);
  EXPECT_NE((ContentState{true, 0.0}), (ContentState{true, std::nullopt}));
}

TEST(NivoraLiveActivityAttributes, EventTypesAndIcons) {
  const std::pair<EventType, const char*> icons[] = {
      {EventType::fullMoon, "new_moon_phase_15"},
      {EventType::newMoon, "new_moon_phase_30"},
      {EventType::lunarEclipse, "new_moon_phase_65"},
      {EventType::solarEclipse, "new_moon_phase_64"},
      {EventType::moonTransit, "new_moon_phase_8"},
  };
  for (const auto& [type, icon] : icons) {
    EXPECT_EQ(iconAssetName(type), icon);
    EXPECT_EQ(eventTypeFromRawValue(rawValue(type)), type);
  }
  EXPECT_EQ(liveActivityStatus(true), LiveActivityStatus::happening);
  EXPECT_EQ(liveActivityStatus(false), LiveActivityStatus::upcoming);
}

TEST(LiveActivityURL, ItemsInOrderPercentEncodedWithWholeSeconds) {
  // The .9 seconds are there to be dropped: the URL carries 1704067200, not a rounded-up
  // 1704067201.
  NivoraLiveActivityAttributes attributes{"e1", EventType::fullMoon, "Full Moon",
                                          platform::parseISO8601("2024-01-01T00:00:00.9Z").value()};
  EXPECT_EQ(liveActivityURL(attributes, "lock_screen")->absoluteString(),
            "widget://live-activity?event_id=e1&event_type=full_moon&event_date=1704067200"
            "&placement=lock_screen");
  EXPECT_EQ(liveActivityURL(attributes, "dynamic_island")->absoluteString(),
            "widget://live-activity?event_id=e1&event_type=full_moon&event_date=1704067200"
            "&placement=dynamic_island");

  // Fractions are cut toward zero, not floored: -1.5 gives "-1", and -0.5 gives "0" without a
  // minus sign. The 1e15 row demands plain digits instead of an exponent.
  const struct {
    double unixSeconds;
    const char* eventDate;
  } dates[] = {{0.9, "0"}, {-1.5, "-1"}, {-0.5, "0"}, {1e15, "1000000000000000"}};
  for (const auto& d : dates) {
    SCOPED_TRACE(d.unixSeconds);
    attributes.eventEndDate = Date::fromUnix(d.unixSeconds);
    const auto url = liveActivityURL(attributes, "lock_screen");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->queryItems()[2].value, d.eventDate);
  }
  // Seconds that do not fit 64 bits, or are not finite: no URL, and no failure.
  for (double unix : {1e19, -1e19, double(INFINITY), double(NAN)}) {
    attributes.eventEndDate = Date::fromUnix(unix);
    EXPECT_FALSE(liveActivityURL(attributes, "lock_screen").has_value());
  }

  attributes.eventEndDate = Date{0};
  attributes.eventId = "a b&c%#";
  const auto url = liveActivityURL(attributes, "lock_screen");
  ASSERT_TRUE(url.has_value());
  // A raw & would end the value early and a raw # would start the fragment, so both must be
  // escaped, as must the % itself. The & at the end of the searched text proves that the value
  // stops there; the item checks below then read the unescaped text back.
  EXPECT_NE(url->absoluteString().find("event_id=a%20b%26c%25%23&"), std::string::npos)
      << url->absoluteString();
  const auto items = url->queryItems();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].name, "event_id");
  EXPECT_EQ(items[0].value, "a b&c%#");
  EXPECT_EQ(items[3].name, "placement");
}

}  // namespace
}  // namespace nivora
