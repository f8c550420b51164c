#include "platform/bundle/AssetCatalog.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;
using Format = AssetCatalog::Asset::Format;

struct Extension {
  std::string_view suffix;
  Format format;
};

// In order of preference: vector first.
constexpr std::array<Extension, 5> kExtensions = {{{".svg", Format::svg},
                                                   {".png", Format::png},
                                                   {".jpg", Format::jpeg},
                                                   {".jpeg", Format::jpeg},
                                                   {".webp", Format::webp}}};

bool isPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

// The regular files of the folder by exact file name (the comparison is ours, so lookups are
// case-sensitive whatever the file system does).
std::set<std::string> listFileNames(const fs::path& directory, std::error_code& ec) {
  std::set<std::string> names;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError)) names.insert(it->path().filename().string());
  }
  return names;
}

// The same, listed once per process and folder: packaged pictures do not come and go while a
// program runs. A folder that cannot be listed (yet) is tried again at the next call. Bounded;
// past the bound the cache starts over (listings handed out stay valid).
std::shared_ptr<const std::set<std::string>> fileNames(const fs::path& directory) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const std::set<std::string>>> listings;
  constexpr size_t kMaxFolders = 64;
  const std::string key = directory.string();
  {
    std::lock_guard lock(mutex);
    if (auto found = listings.find(key); found != listings.end()) return found->second;
  }
  std::error_code ec;
  auto names = std::make_shared<const std::set<std::string>>(listFileNames(directory, ec));
  if (ec) return names;
  std::lock_guard lock(mutex);
  if (listings.size() >= kMaxFolders) listings.clear();
  return listings.emplace(key, std::move(names)).first->second;
}

std::optional<AssetCatalog::Asset> assetAmong(const fs::path& directory,
                                              const std::set<std::string>& files,
                                              std::string_view name,
                                              AssetCatalog::SizeReader readSize) {
  if (!isPlainName(name)) return std::nullopt;
  for (const Extension& ext : kExtensions) {
    std::string fileName = std::string(name) + std::string(ext.suffix);
    if (files.count(fileName) == 0) continue;
    fs::path file = directory / fileName;
    if (const auto size = readSize ? readSize(file, ext.format) : std::nullopt)
      return AssetCatalog::Asset{std::string(name), std::move(file), ext.format, size->width,
                                 size->height};
  }
  return std::nullopt;
}

}  // namespace

std::optional<AssetCatalog::Asset> AssetCatalog::asset(std::string_view name) const {
  if (!isPlainName(name)) return std::nullopt;
  return assetAmong(directory_, *fileNames(directory_), name, readSize_);
}

std::vector<std::string> AssetCatalog::names() const {
  const auto listed = fileNames(directory_);
  const std::set<std::string>& files = *listed;
  std::set<std::string> stems;
  for (const std::string& file : files) {
    for (const Extension& ext : kExtensions) {
      if (file.size() > ext.suffix.size() &&
          std::string_view(file).substr(file.size() - ext.suffix.size()) == ext.suffix)
        stems.insert(file.substr(0, file.size() - ext.suffix.size()));
    }
  }
  std::vector<std::string> names;
  for (const std::string& stem : stems)
    if (assetAmong(directory_, files, stem, readSize_)) names.push_back(stem);
  return names;
}

}  // namespace platform
