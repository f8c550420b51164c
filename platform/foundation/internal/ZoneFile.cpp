#include "platform/foundation/internal/ZoneFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/foundation/internal/CivilDays.h"

namespace platform::foundation_internal {

const int64_t kZoneFirstInstant = gregorianDays(-32767, 1, 1) * 86400;
const int64_t kZoneLastInstant = gregorianDays(32767, 12, 31) * 86400;

namespace {

constexpr std::string_view kDatabaseFolder = "/usr/share/zoneinfo/";
constexpr size_t kMaxZoneFileBytes = 1 << 20;
constexpr size_t kHeaderBytes = 44;  // "TZif", version, 15 reserved bytes, six counts

// Big-endian fields of a TZif file, read in order; any read past the end fails the reader.
class Fields {
 public:
  explicit Fields(std::string_view bytes) : bytes_(bytes) {}

  bool skip(size_t n) {
    if (n > bytes_.size() - pos_) return fail();
    pos_ += n;
    return true;
  }
  std::optional<std::string_view> take(size_t n) {
    const size_t at = pos_;
    if (!skip(n)) return std::nullopt;
    return bytes_.substr(at, n);
  }
  int64_t be(size_t n) {  // n (4 or 8) bytes as a signed big-endian number; 0 past the end
    const auto field = take(n);
    if (!field) return 0;
    uint64_t value = 0;
    for (const char c : *field) value = value << 8 | static_cast<unsigned char>(c);
    const unsigned shift = static_cast<unsigned>(64 - 8 * n);
    return static_cast<int64_t>(value << shift) >> shift;
  }
  uint8_t byte() {
    const auto field = take(1);
    return field ? static_cast<uint8_t>((*field)[0]) : 0;
  }
  bool ok() const { return ok_; }
  // What is left after the fields read so far.
  std::string_view rest() const { return bytes_.substr(pos_); }

 private:
  bool fail() {
    ok_ = false;
    pos_ = bytes_.size();
    return false;
  }

  std::string_view bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

struct Counts {
  size_t isUt, isStd, leap, time, type, chars;
};

// A header at the reader's position: its version byte ('\0', '2', '3'...) and counts.
std::optional<std::pair<char, Counts>> header(Fields& in) {
  const auto magic = in.take(4);
  const auto version = in.take(1);
  if (!magic || *magic != "TZif" || !in.skip(15)) return std::nullopt;
  std::array<size_t, 6> counts{};
  for (size_t& count : counts) {
    const int64_t value = in.be(4);
    if (value < 0 || static_cast<size_t>(value) > kMaxZoneFileBytes) return std::nullopt;
    count = static_cast<size_t>(value);
  }
  if (!in.ok()) return std::nullopt;
  return std::pair{(*version)[0],
                   Counts{counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]}};
}

// Path components as the database names its zones.
bool isZoneName(std::string_view name) {
  static constexpr std::array<std::string_view, 9> kOtherFiles = {
      "Factory",      "iso3166.tab", "right",       "version",          "zone.tab",
      "zone1970.tab", "tzdata.zi",   "leapseconds", "leap-seconds.list"};
  if (name.empty()) return false;
  size_t start = 0;
  while (true) {
    const size_t slash = name.find('/', start);
    const std::string_view part = name.substr(start, slash - start);
    if (part.empty() || part.front() == '.' || part.substr(0, 5) == "posix" ||
        std::find(kOtherFiles.begin(), kOtherFiles.end(), part) != kOtherFiles.end()) {
      return false;
    }
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

// A regular file's bytes (at most kMaxZoneFileBytes); none for anything else.
std::optional<std::string> readRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> contents;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
      static_cast<uint64_t>(info.st_size) <= kMaxZoneFileBytes) {
    std::string data(static_cast<size_t>(info.st_size), '\0');
    size_t filled = 0;
    while (filled < data.size()) {
      const ssize_t n = ::read(fd, data.data() + filled, data.size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      filled += static_cast<size_t>(n);
    }
    data.resize(filled);  // a file that shrank while read is read as it now is
    contents = std::move(data);
  }
  ::close(fd);
  return contents;
}

// The zone's name after the last "zoneinfo/" of a path; empty when there is none.
std::string nameBelowZoneinfo(std::string_view path) {
  const size_t at = path.rfind("zoneinfo");
  if (at == std::string_view::npos) return "";
  const size_t slash = path.find('/', at);
  if (slash == std::string_view::npos) return "";
  return std::string(path.substr(slash + 1));
}

}  // namespace

std::optional<ZoneFile> ZoneFile::parse(std::string_view bytes) {
  if (bytes.size() > kMaxZoneFileBytes) return std::nullopt;
  Fields in(bytes);
  auto first = header(in);
  if (!first) return std::nullopt;
  const auto [version, v1] = *first;
  Counts counts = v1;
  size_t timeBytes = 4;
  if (version != '\0') {
    // Version 2 and later repeat the data with 64-bit times after the 32-bit block.
    if (!in.skip(v1.time * 5 + v1.type * 6 + v1.chars + v1.leap * 8 + v1.isStd + v1.isUt)) {
      return std::nullopt;
    }
    auto second = header(in);
    if (!second) return std::nullopt;
    counts = second->second;
    timeBytes = 8;
  }
  if (counts.type == 0 || counts.type > 256 ||
      counts.time * (timeBytes + 1) + counts.type * 6 + counts.chars > bytes.size()) {
    return std::nullopt;
  }

  ZoneFile file;
  file.times_.reserve(counts.time + 1);
  file.typeOf_.reserve(counts.time + 1);
  // Before the first listed transition, the first standard-time type (else the first type).
  file.times_.push_back(kZoneFirstInstant);
  file.typeOf_.push_back(0);
  for (size_t i = 0; i < counts.time; ++i) {
    file.times_.push_back(in.be(timeBytes));
    // Transitions are listed in time order, each after the one before.
    if (i > 0 && file.times_.back() <= file.times_[file.times_.size() - 2]) return std::nullopt;
  }
  for (size_t i = 0; i < counts.time; ++i) file.typeOf_.push_back(in.byte());
  struct RawType {
    int offset;
    bool dst;
    size_t abbreviationAt;
  };
  std::vector<RawType> raw(counts.type);
  for (RawType& type : raw) {
    // Offsets from UTC stay within a day or so (the format's own range: over -25 and under 26
    // hours); beyond, they would overflow the sums dates are made of.
    const int64_t offset = in.be(4);
    if (offset < -89999 || offset > 93599) return std::nullopt;
    type.offset = static_cast<int>(offset);
    type.dst = in.byte() != 0;
    type.abbreviationAt = in.byte();
  }
  const auto abbreviations = in.take(counts.chars);
  if (!abbreviations || !in.ok()) return std::nullopt;
  file.types_.reserve(raw.size());
  for (const RawType& type : raw) {
    if (type.abbreviationAt > abbreviations->size()) return std::nullopt;
    const std::string_view tail = abbreviations->substr(type.abbreviationAt);
    file.types_.push_back({type.offset, type.dst, std::string(tail.substr(0, tail.find('\0')))});
  }
  for (size_t i = 1; i < file.typeOf_.size(); ++i) {
    if (file.typeOf_[i] >= file.types_.size()) return std::nullopt;
  }
  const auto standard = std::find_if(file.types_.begin(), file.types_.end(),
                                     [](const Type& type) { return !type.dst; });
  file.typeOf_[0] =
      static_cast<uint8_t>(standard == file.types_.end() ? 0 : standard - file.types_.begin());
  if (counts.time > 0 && file.times_[1] <= kZoneFirstInstant) {
    file.times_.erase(file.times_.begin());  // the file starts there itself, or before
    file.typeOf_.erase(file.typeOf_.begin());
  }
  // A transition to the same offset, flag and abbreviation as the one before is no transition.
  size_t kept = 1;
  for (size_t i = 1; i < file.times_.size(); ++i) {
    const Type& type = file.types_[file.typeOf_[i]];
    const Type& before = file.types_[file.typeOf_[kept - 1]];
    if (type.offset == before.offset && type.dst == before.dst &&
        type.abbreviation == before.abbreviation) {
      continue;
    }
    file.times_[kept] = file.times_[i];
    file.typeOf_[kept] = file.typeOf_[i];
    ++kept;
  }
  file.times_.resize(kept);
  file.typeOf_.resize(kept);

  // The footer follows the 64-bit block's leap seconds and indicators, between two newlines.
  if (version >= '2' && in.skip(counts.leap * (timeBytes + 4) + counts.isStd + counts.isUt)) {
    const std::string_view rest = in.rest();
    const size_t end = rest.find('\n', 1);
    if (!rest.empty() && rest.front() == '\n' && end != std::string_view::npos) {
      file.footer_ = std::string(rest.substr(1, end - 1));
    }
  }
  return file;
}

ZonePeriod ZoneFile::periodAt(int64_t t) const {
  const auto next = std::upper_bound(times_.begin(), times_.end(), t);
  const auto index = static_cast<size_t>(next - times_.begin());
  if (index == 0) {  // before the first instant: the first period, stretched back
    const Type& type = types_[typeOf_[0]];
    return {kZoneFirstInstant, times_.size() > 1 ? times_[1] : kZoneLastInstant, type.offset,
            type.dst, type.abbreviation};
  }
  const Type& type = types_[typeOf_[index - 1]];
  return {times_[index - 1], index < times_.size() ? times_[index] : kZoneLastInstant, type.offset,
          type.dst, type.abbreviation};
}

std::optional<ZoneFile> databaseZone(std::string_view name) {
  if (!isZoneName(name) || name.find('\0') != std::string_view::npos) return std::nullopt;
  const auto bytes = readRegularFile(std::string(kDatabaseFolder) + std::string(name));
  if (!bytes) return std::nullopt;
  return ZoneFile::parse(*bytes);
}

std::string hostZoneName() {
  constexpr const char* kLocaltime = "/etc/localtime";
  std::string name;
  struct stat link {};
  if (::lstat(kLocaltime, &link) == 0 && S_ISLNK(link.st_mode)) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(kLocaltime, nullptr),
                                                               &std::free);
    if (resolved) name = nameBelowZoneinfo(resolved.get());
    // A POSIX-rules file resolves to no zone's own name; the link itself names it.
    if (name.compare(0, 5, "posix") == 0) {
      std::array<char, PATH_MAX> target{};
      const ssize_t n = ::readlink(kLocaltime, target.data(), target.size() - 1);
      name = n > 0 ? nameBelowZoneinfo(std::string_view(target.data(), static_cast<size_t>(n)))
                   : std::string();
    }
  } else {
    std::ifstream file("/etc/timezone");
    std::getline(file, name);
  }
  return !name.empty() && databaseZone(name) ? name : "UTC";
}

}  // namespace platform::foundation_internal
