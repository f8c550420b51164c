#include "platform/foundation/internal/ZoneFile.h"

#include <date/tz.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/internal/CivilDays.h"

namespace platform::foundation_internal {
namespace {

// The years both readers are compared over: far past every listed transition on either side.
const int64_t kFrom = gregorianDays(-32000, 1, 1) * 86400;
const int64_t kTo = gregorianDays(32000, 1, 1) * 86400;

std::string describe(int64_t begin, int64_t end, int offset, bool dst, std::string_view abbr) {
  return std::to_string(begin) + ".." + std::to_string(end) + " " + std::to_string(offset) +
         (dst ? " dst " : " std ") + std::string(abbr);
}

std::string ours(const ZoneFile& file, int64_t t) {
  const ZonePeriod p = file.periodAt(t);
  return describe(p.begin, p.end, p.offset, p.dst, p.abbreviation);
}

std::string library(const date::time_zone& zone, int64_t t) {
  const date::sys_info info = zone.get_info(date::sys_seconds{std::chrono::seconds{t}});
  return describe(info.begin.time_since_epoch().count(), info.end.time_since_epoch().count(),
                  static_cast<int>(info.offset.count()), info.save != std::chrono::minutes{0},
                  info.abbrev);
}

// Every zone the OS has, read both ways: the same periods (bounds, offset, daylight flag,
// abbreviation) at each period's first and last second as either reader lists them, and at
// instants spread over the whole range.
TEST(ZoneFileTest, EveryZoneOfTheSystemReadsAsTheDateLibraryReadsIt) {
  const auto& zones = date::get_tzdb().zones;
  ASSERT_GT(zones.size(), 300u);
  std::mt19937_64 random(33);
  std::uniform_int_distribution<int64_t> anywhere(kFrom, kTo);
  std::uniform_int_distribution<int64_t> recent(-5'000'000'000, 5'000'000'000);  // 1811...2128
  size_t compared = 0;
  for (const date::time_zone& zone : zones) {
    const std::string name(zone.name());
    SCOPED_TRACE(name);
    const auto file = databaseZone(name);
    ASSERT_TRUE(file);
    std::vector<int64_t> instants{kFrom, kTo, 0};
    for (int64_t t = kFrom; t < kTo;) {  // the library's periods
      const int64_t end =
          zone.get_info(date::sys_seconds{std::chrono::seconds{t}}).end.time_since_epoch().count();
      instants.insert(instants.end(), {t, end - 1});
      t = end;
    }
    for (int64_t t = kFrom; t < kTo;) {  // ours
      const int64_t end = file->periodAt(t).end;
      instants.insert(instants.end(), {t, end - 1});
      t = end;
    }
    for (int i = 0; i < 200; ++i)
      instants.insert(instants.end(), {anywhere(random), recent(random)});
    for (const int64_t t : instants) {
      if (t < kFrom || t > kTo) continue;
      ASSERT_EQ(ours(*file, t), library(zone, t)) << "at " << t;
      ++compared;
    }
  }
  EXPECT_GT(compared, 100'000u);
}

// The names the library lists walking the folder are exactly those named here, among every file
// and folder below it and names no walk meets.
TEST(ZoneFileTest, ZoneNamesAreThoseTheDatabaseListsWithoutWalkingItsFolder) {
  std::set<std::string> listed;
  for (const date::time_zone& zone : date::get_tzdb().zones) listed.emplace(zone.name());
  const std::filesystem::path root = "/usr/share/zoneinfo";
  std::vector<std::string> names = {"",
                                    "/Europe/Berlin",
                                    "Europe//Berlin",
                                    "Europe/Berlin/",
                                    "./UTC",
                                    "Europe/../Europe/Berlin",
                                    "europe/berlin",
                                    "Europe",
                                    "Mars/Olympus_Mons",
                                    std::string("UTC\0x", 5)};
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    names.push_back(entry.path().lexically_relative(root).string());
    files += entry.is_regular_file() ? 1 : 0;
  }
  ASSERT_GT(files, listed.size());  // posix/ and right/ at least
  size_t found = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(databaseZone(name).has_value(), listed.count(name) == 1);
    found += listed.count(name);
  }
  EXPECT_EQ(found, listed.size());
}

TEST(ZoneFileTest, TheHostZoneIsTheOneTheDateLibraryFinds) {
  std::string expected = "UTC";
  try {
    expected = std::string(date::current_zone()->name());
  } catch (const std::exception&) {
  }
  EXPECT_EQ(hostZoneName(), expected);
}

// A TZif file written here: version, transitions (time, type), types (offset, dst, abbreviation
// index), the abbreviation bytes and the footer.
struct Type {
  int32_t offset;
  uint8_t dst;
  uint8_t abbreviation;
};
struct Transition {
  int64_t at;
  uint8_t type;
};

void bigEndian(std::string& out, int64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

std::string block(char version, const std::vector<Transition>& transitions,
                  const std::vector<Type>& types, const std::string& chars, int timeBytes,
                  int64_t typeCount) {
  std::string out = "TZif";
  out += version;
  out += std::string(15, '\0');
  for (const int64_t count :
       {int64_t{0}, int64_t{0}, int64_t{0}, static_cast<int64_t>(transitions.size()), typeCount,
        static_cast<int64_t>(chars.size())}) {
    bigEndian(out, count, 4);
  }
  for (const Transition& t : transitions) bigEndian(out, t.at, timeBytes);
  for (const Transition& t : transitions) out += static_cast<char>(t.type);
  for (const Type& type : types) {
    bigEndian(out, type.offset, 4);
    out += static_cast<char>(type.dst);
    out += static_cast<char>(type.abbreviation);
  }
  return out + chars;
}

std::string zoneFile(char version, const std::vector<Transition>& transitions,
                     const std::vector<Type>& types, const std::string& chars,
                     const std::string& footer, int64_t typeCount = -1) {
  if (typeCount < 0) typeCount = static_cast<int64_t>(types.size());
  if (version == '\0') return block(version, transitions, types, chars, 4, typeCount);
  return block(version, {}, types, chars, 4, typeCount) +
         block(version, transitions, types, chars, 8, typeCount) + "\n" + footer + "\n";
}

TEST(ZoneFileTest, FilesReadAsTheirPeriodsOrNotAtAll) {
  const std::vector<Type> types = {{3600, 1, 4}, {0, 0, 0}, {0, 0, 0}, {3600, 0, 8}};
  const std::string chars = std::string("GMT\0BST\0CET\0", 12);
  // Type 2 repeats type 1, so the change to it at 300 is none; before 100 the first standard type.
  const std::vector<Transition> transitions = {{100, 0}, {200, 1}, {300, 2}, {400, 3}};
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> periods;  // at 0, 150, 250, 350, 450; empty: not a zone file
    std::string footer;
  };
  const std::string all = describe(kZoneFirstInstant, kZoneLastInstant, 0, false, "GMT");
  const std::vector<std::string> listed = {
      describe(kZoneFirstInstant, 100, 0, false, "GMT"), describe(100, 200, 3600, true, "BST"),
      describe(200, 400, 0, false, "GMT"), describe(200, 400, 0, false, "GMT"),
      describe(400, kZoneLastInstant, 3600, false, "CET")};
  const std::string v2 = zoneFile('2', transitions, types, chars, "CET-1");
  const Case cases[] = {
      {"version 2", v2, listed, "CET-1"},
      {"version 1", zoneFile('\0', transitions, types, chars, ""), listed, ""},
      {"no transitions",
       zoneFile('3', {}, {{0, 0, 0}}, chars, "GMT0"),
       {all, all, all, all, all},
       "GMT0"},
      {"no footer line", v2.substr(0, v2.size() - 1), listed, ""},
      {"empty", "", {}, ""},
      {"not TZif", "TZiF2" + std::string(60, '\0'), {}, ""},
      {"a header alone", v2.substr(0, 44), {}, ""},
      {"cut in the second block", v2.substr(0, v2.size() - 20), {}, ""},
      {"no type", zoneFile('2', {}, {}, chars, ""), {}, ""},
      {"a type index past the table", zoneFile('2', {{100, 4}}, types, chars, ""), {}, ""},
      {"an abbreviation past the bytes", zoneFile('2', {}, {{0, 0, 13}}, chars, ""), {}, ""},
      {"more types than the bytes hold", zoneFile('\0', {}, types, chars, "", 200), {}, ""},
      {"many more types than the format has",
       zoneFile('2', {}, types, chars, "", 1'000'000),
       {},
       ""},
      {"transitions out of order", zoneFile('2', {{200, 0}, {100, 1}}, types, chars, ""), {}, ""},
      {"a transition listed twice", zoneFile('2', {{100, 0}, {100, 1}}, types, chars, ""), {}, ""},
      {"an offset of more than a day", zoneFile('2', {}, {{100000, 0, 0}}, chars, ""), {}, ""},
      {"an offset of minus 2^31", zoneFile('2', {}, {{INT32_MIN, 0, 0}}, chars, ""), {}, ""},
      {"a first transition before the first instant",
       zoneFile('2', {{-(int64_t{1} << 59), 1}, {100, 0}, {200, 1}, {300, 2}, {400, 3}}, types,
                chars, "CET-1"),
       {describe(-(int64_t{1} << 59), 100, 0, false, "GMT"), listed[1], listed[2], listed[3],
        listed[4]},
       "CET-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = ZoneFile::parse(c.bytes);
    ASSERT_EQ(file.has_value(), !c.periods.empty());
    if (!file) continue;
    std::vector<std::string> periods;
    for (const int64_t t : {0, 150, 250, 350, 450}) periods.push_back(ours(*file, t));
    EXPECT_EQ(periods, c.periods);
    EXPECT_EQ(file->footer(), c.footer);
  }
}

}  // namespace
}  // namespace platform::foundation_internal
