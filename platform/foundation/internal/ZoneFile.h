#pragma once
// The OS zone database (/usr/share/zoneinfo) read directly: a zone's name is checked against the
// database's naming rules and its file read as TZif (versions 1 to 4), without listing the folder.
// The periods a file lists are what zone readers of this database report: before its first
// transition the file's first standard-time type holds, and neighbouring transitions to the same
// offset, daylight flag and abbreviation count as one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation_internal {

// One stretch of a zone file's listed time with a single local time type, [begin, end) in Unix
// seconds; the first and last are bounded by kZoneFirstInstant and kZoneLastInstant.
struct ZonePeriod {
  int64_t begin;
  int64_t end;
  int offset;  // seconds east of UTC, daylight saving included
  bool dst;    // the file's daylight-saving flag
  std::string_view abbreviation;
};

// Where a zone file's listed periods start and end: 1 January -32767 and 31 December 32767,
// 00:00 UTC.
extern const int64_t kZoneFirstInstant;
extern const int64_t kZoneLastInstant;

class ZoneFile {
 public:
  // A TZif file's contents; none when they are not one (bad magic, counts past the end, a type
  // index or abbreviation outside its table, no type at all). Files larger than 1 MB are refused.
  static std::optional<ZoneFile> parse(std::string_view bytes);

  // The period holding instant t.
  ZonePeriod periodAt(int64_t t) const;

  // The POSIX TZ string of a version 2+ file's footer (its rule after the last transition);
  // empty when there is none.
  const std::string& footer() const { return footer_; }

 private:
  struct Type {
    int offset;
    bool dst;
    std::string abbreviation;
  };
  std::vector<int64_t> times_;   // transitions in file order, the inserted first one leading
  std::vector<uint8_t> typeOf_;  // the type in effect from each transition on
  std::vector<Type> types_;
  std::string footer_;
};

// The file of the database's zone with that name ("Europe/Berlin", links such as "US/Eastern"):
// a relative path of non-empty components below the database folder, none hidden (leading '.'),
// none a name the database keeps for other uses (anything starting "posix", "right", "Factory",
// its tables and leap-second lists), naming a regular file that reads as TZif. None otherwise.
std::optional<ZoneFile> databaseZone(std::string_view name);

// The name of the host's zone: what /etc/localtime links to below a "zoneinfo" folder (its
// target resolved, unless that is a POSIX-rules file), else the first line of /etc/timezone;
// "UTC" unless the name is a database zone.
std::string hostZoneName();

}  // namespace platform::foundation_internal
