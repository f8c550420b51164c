#pragma once
// What tests of the programs share: a fresh app-group root for one test, values stored the way
// the main app stores them, a file's bytes, and a program's entry run in-process. Tests only.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/defaults/PropertyListValue.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Expected.h"
#include "platform/foundation/FileContents.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/foundation/URL.h"

namespace platform::testing {

// A fresh, empty folder that NIVORA_APP_GROUPS_DIR names while the object lives (the variable
// is put back after). Check ok() before use.
class ScopedAppGroups {
 public:
  // The root is a folder inside a fresh temporary one, so that a path climbing one level out of
  // it (a hostile group identifier "..") still lands in the test's own folder, never in the
  // shared temporary directory other processes change meanwhile.
  explicit ScopedAppGroups(std::string_view prefix = "app-groups")
      : folder_(prefix),
        path_(made(folder_.path())),
        variable_("NIVORA_APP_GROUPS_DIR", path_.c_str()) {}

  bool ok() const { return folder_.ok(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  // The groups folder inside `folder`; none when the folder could not be made.
  static std::filesystem::path made(const std::filesystem::path& folder) {
    if (folder.empty()) return {};
    std::error_code error;
    std::filesystem::create_directories(folder / "groups", error);
    return folder / "groups";
  }

  ScopedTemporaryDirectory folder_;
  std::filesystem::path path_;
  ScopedEnvironment variable_;
};

// Stores `value` under `key` in an opened store (UserDefaults::open or openStandard); a store
// that did not open or a failed write fails the test.
inline void put(const Expected<std::unique_ptr<UserDefaults>>& store, std::string_view key,
                const PropertyListValue& value) {
  ASSERT_TRUE(store.ok()) << store.error();
  ASSERT_TRUE((*store)->set(key, value).ok()) << key;
}

// A JSON text as the data value the main app stores records in.
inline PropertyListValue jsonData(std::string_view json) {
  return PropertyListValue(Data(json.begin(), json.end()));
}

// The bytes of a file; empty when it cannot be read, so a test compares what it expects.
inline std::string fileBytes(const std::filesystem::path& file) {
  Expected<std::string> bytes = readFile(file, size_t{1} << 30);
  return bytes ? std::move(*bytes) : std::string();
}

// What a program's entry printed and the status it ended with.
struct CommandRun {
  int status = 0;
  std::string out;
  std::string err;

  // Standard output's lines, without their line feeds.
  std::vector<std::string> lines() const {
    std::vector<std::string> lines;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
};

// A program's entry as its main() calls it, with the streams it reads and writes.
using CommandEntry = std::function<int(int argc, const char* const* argv, std::istream& in,
                                       std::ostream& out, std::ostream& err)>;

// Runs `entry` in this process as the command line "program args..." would start it, with
// `input` on its standard input, and gives what it printed. The device the entry configures from
// --now, --time-zone and --locale is put back after, so one run's options never reach the next.
inline CommandRun runCommand(const CommandEntry& entry, const std::string& program,
                             const std::vector<std::string>& args, const std::string& input = "") {
  std::vector<const char*> argv{program.c_str()};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::istringstream in(input);
  std::ostringstream out, err;
  const DeviceSettings saved = Device::current();
  CommandRun run;
  run.status = entry(static_cast<int>(argv.size()), argv.data(), in, out, err);
  Device::configure(saved);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// A program's entry that reads nothing from its standard input.
using OutputEntry =
    std::function<int(int argc, const char* const* argv, std::ostream& out, std::ostream& err)>;

inline CommandRun runCommand(const OutputEntry& entry, const std::string& program,
                             const std::vector<std::string>& args) {
  return runCommand([&entry](int argc, const char* const* argv, std::istream&, std::ostream& out,
                             std::ostream& err) { return entry(argc, argv, out, err); },
                    program, args);
}

// An instant a test writes in ISO-8601; an unparsable text fails the test and gives the epoch.
inline Date at(std::string_view iso) {
  std::optional<Date> parsed = parseISO8601(iso);
  EXPECT_TRUE(parsed) << iso;
  return parsed.value_or(Date{0});
}

// A URL a test writes out; an unparsable text fails the test and gives a URL nothing answers.
inline URL url(const std::string& text) {
  std::optional<URL> parsed = URL::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(*URL::parse("http://unparsable.invalid/"));
}

}  // namespace platform::testing
