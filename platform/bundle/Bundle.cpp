#include "platform/bundle/Bundle.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/foundation/Device.h"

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
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path(ec) : exe.parent_path();
}

std::optional<std::string> readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(content).str();
}

struct LocaleParts {
  std::string language;
  std::string script;
  std::string region;
};

LocaleParts splitLocale(std::string_view identifier) {
  LocaleParts parts;
  identifier = identifier.substr(0, identifier.find_first_of(".@"));
  size_t start = 0;
  int index = 0;
  while (start <= identifier.size()) {
    size_t end = identifier.find_first_of("-_", start);
    if (end == std::string_view::npos) end = identifier.size();
    const std::string_view piece = identifier.substr(start, end - start);
    if (index == 0) {
      parts.language = std::string(piece);
    } else if (piece.size() == 4 && parts.script.empty() && parts.region.empty()) {
      parts.script = std::string(piece);
    } else if ((piece.size() == 2 || piece.size() == 3) && parts.region.empty()) {
      parts.region = std::string(piece);
    }
    ++index;
    start = end + 1;
  }
  return parts;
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
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.size() > kLprojSuffix.size() && file.ends_with(kLprojSuffix) && it->is_directory(ec))
      names.push_back(file.substr(0, file.size() - kLprojSuffix.size()));
  }
  std::sort(names.begin(), names.end());
  return names;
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
  std::optional<std::string> bytes = readFile(file);
  if (!bytes) return Error{"cannot read " + file.string()};
  return StringsTable::parse(*bytes);
}

std::string Bundle::localizedString(std::string_view key, std::string_view value,
                                    std::string_view table) const {
  if (Expected<StringsTable> strings = stringTable(table)) {
    if (auto text = strings->lookup(key)) return *text;
  }
  return std::string(value.empty() ? key : value);
}

}  // namespace platform
