#include "platform/bundle/Bundle.h"

#include <unicode/locid.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/foundation/Device.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Subprocess.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLprojSuffix = ".lproj";

bool isPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20;
  });
}

fs::path executableDirectory() {
  // The program does not move while it runs.
  static const fs::path directory = runningProgramDirectory();
  return directory;
}

// What was read from packaged resources, by path, for the whole process: they do not change
// while a program runs. Bounded; past the bound it starts over (values handed out stay valid).
template <class Value>
class ResourceCache {
 public:
  // The value for `path`, made by `read` the first time; a `read` that gives nothing (the file
  // could not be read) is asked again next time.
  template <class Read>
  std::shared_ptr<const Value> get(const fs::path& path, Read read) {
    const std::string key = path.string();
    {
      std::lock_guard lock(mutex_);
      if (auto found = values_.find(key); found != values_.end()) return found->second;
    }
    // Read without the lock; a thread that raced us to it keeps its copy, an equal one.
    std::optional<Value> value = read();
    if (!value) return nullptr;
    auto shared = std::make_shared<const Value>(std::move(*value));
    std::lock_guard lock(mutex_);
    if (values_.size() >= kMaxEntries) values_.clear();
    return values_.emplace(key, std::move(shared)).first->second;
  }

 private:
  static constexpr size_t kMaxEntries = 128;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const Value>> values_;
};

// A strings table is kilobytes; a file far larger is not one.
constexpr size_t kMaxTableBytes = 16 * 1024 * 1024;

// The table file parsed, or why it cannot be parsed; null when it cannot be read.
std::shared_ptr<const Expected<StringsTable>> parsedTable(const fs::path& file) {
  static ResourceCache<Expected<StringsTable>> tables;
  return tables.get(file, [&]() -> std::optional<Expected<StringsTable>> {
    // Packaged: read from the disk whatever file system the program's own files are on.
    const Expected<std::string> contents = realFileSystem().readFile(file, kMaxTableBytes);
    if (!contents) return std::nullopt;
    return StringsTable::parse(*contents);
  });
}

struct LocaleParts {
  std::string language;
  std::string script;  // "Hant"
  std::string region;  // "TW", "419"
};

// ICU reads "_" and "-" alike, stops at a POSIX ".charset" or "@modifier" and gives each part
// in its canonical case ("en-gb" gives "en" and "GB"). An identifier ICU cannot read has no parts.
LocaleParts splitLocale(std::string_view identifier) {
  const icu::Locale locale(std::string(identifier).c_str());
  if (locale.isBogus()) return {};
  return {locale.getLanguage(), locale.getScript(), locale.getCountry()};
}

}  // namespace

fs::path Bundle::resourcesDirectory() {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the environment is not written after start.
  if (const char* env = std::getenv("NIVORA_RESOURCES"); env != nullptr && *env != '\0')
    return fs::path(env);
  return executableDirectory() / "resources";
}

std::optional<Bundle> Bundle::localizationBundle(std::string_view name) const {
  if (!isPlainName(name)) return std::nullopt;
  fs::path folder = root_ / (std::string(name) + std::string(kLprojSuffix));
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  return Bundle(std::move(folder));
}

std::vector<std::string> Bundle::localizations() const {
  static ResourceCache<std::vector<std::string>> listings;
  const auto listed = listings.get(root_, [this]() -> std::optional<std::vector<std::string>> {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string file = it->path().filename().string();
      if (file.size() > kLprojSuffix.size() && file.ends_with(kLprojSuffix) && it->is_directory(ec))
        names.push_back(file.substr(0, file.size() - kLprojSuffix.size()));
    }
    // A folder that cannot be listed (yet) is looked at again next time.
    if (ec) return std::nullopt;
    std::sort(names.begin(), names.end());
    return names;
  });
  return listed ? *listed : std::vector<std::string>();
}

std::string Bundle::preferredLocalization(std::string_view localeIdentifier) const {
  const std::vector<std::string> available = localizations();
  if (available.empty()) return "";
  auto has = [&](const std::string& name) {
    return std::find(available.begin(), available.end(), name) != available.end();
  };
  const LocaleParts p = splitLocale(localeIdentifier);
  std::vector<std::string> candidates;
  if (!p.language.empty()) {
    if (!p.script.empty() && !p.region.empty())
      candidates.push_back(p.language + "-" + p.script + "-" + p.region);
    if (!p.script.empty()) candidates.push_back(p.language + "-" + p.script);
    if (!p.region.empty()) candidates.push_back(p.language + "-" + p.region);
    if (p.language == "zh") {
      const bool traditional =
          p.script == "Hant" ||
          (p.script.empty() && (p.region == "TW" || p.region == "HK" || p.region == "MO"));
      candidates.push_back(traditional ? "zh-Hant" : "zh-Hans");
    }
    candidates.push_back(p.language);
  }
  for (const auto& candidate : candidates)
    if (has(candidate)) return candidate;
  if (!p.language.empty())
    for (const auto& name : available)
      if (name.starts_with(p.language + "-")) return name;
  if (has("en")) return "en";
  return available.front();
}

fs::path Bundle::tableFile(std::string_view table) const {
  const std::string file = std::string(table) + ".strings";
  const std::vector<std::string> languages = localizations();
  if (languages.empty()) return root_ / file;
  return root_ / (preferredLocalization(Device::localeIdentifier()) + std::string(kLprojSuffix)) /
         file;
}

Expected<StringsTable> Bundle::stringTable(std::string_view table) const {
  if (!isPlainName(table)) return Error{"invalid table name"};
  const fs::path file = tableFile(table);
  const auto parsed = parsedTable(file);
  if (!parsed) return Error{"cannot read " + file.string()};
  return *parsed;
}

std::string Bundle::localizedString(std::string_view key, std::string_view value,
                                    std::string_view table) const {
  // The shared table itself, not a copy of it.
  if (isPlainName(table)) {
    if (const auto parsed = parsedTable(tableFile(table)); parsed && parsed->ok()) {
      if (auto text = (*parsed)->lookup(key)) return *text;
    }
  }
  return std::string(value.empty() ? key : value);
}

}  // namespace platform
