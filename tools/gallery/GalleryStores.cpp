#include "tools/gallery/GalleryStores.h"

#include <algorithm>
#include <array>

#include "NivoraWidgetExtension/Records/StoreKeys.h"
#include "PushAugmenter/StoreKeys.h"
#include "platform/defaults/PropertyListValue.h"
#include "platform/defaults/Settings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/AsideFile.h"
#include "platform/foundation/FileContents.h"
#include "platform/net/Network.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/Shape.h"
#include "platform/ui/View.h"

namespace nivora::tools {

namespace fs = std::filesystem;
using platform::Error;
using platform::Expected;
using platform::PropertyListValue;
using platform::UserDefaults;

namespace {

constexpr size_t kMaxInputFile = 256 * 1024 * 1024;

// A value's bytes for the digest: its type, then its content.
std::string digestText(const PropertyListValue& value) {
  std::string text = value.type();
  text += '\0';
  if (const auto* data = value.get<platform::Data>()) {
    text.append(data->begin(), data->end());
  } else if (const auto* string = value.get<std::string>()) {
    text += *string;
  } else if (const auto* integer = value.get<int64_t>()) {
    text += std::to_string(*integer);
  } else if (const auto* number = value.get<double>()) {
    text += std::to_string(*number);
  } else if (const auto* flag = value.get<bool>()) {
    text += *flag ? "true" : "false";
  } else if (const auto* date = value.get<platform::Date>()) {
    text += std::to_string(date->secondsSinceReferenceDate);
  }
  return text;
}

struct SuiteCopy {
  std::string suite;  // identifier, or the program for a standard store
  bool standard;
  std::string languageKey;  // where the saved language goes
};

Expected<std::unique_ptr<UserDefaults>> openSuite(const fs::path& root, const SuiteCopy& copy) {
  return copy.standard ? UserDefaults::openStandard(root, copy.suite)
                       : UserDefaults::open(root, copy.suite);
}

}  // namespace

std::string widgetSuiteName() {
  return platform::setting(nivora::kWidgetAppGroupSetting, nivora::kDefaultWidgetAppGroup);
}

std::string pushSuiteName() {
  return platform::setting(nivora::push::kPushAppGroupSetting, nivora::push::kDefaultPushAppGroup);
}

std::string standardSuiteName() { return std::string(nivora::kWidgetExtensionIdentifier); }

Expected<StoreDigests> copyStoresForLanguage(const fs::path& source, const fs::path& destination,
                                             const std::string& languageCode,
                                             const std::string& picturesBase) {
  const std::string widgets = widgetSuiteName();
  const std::array<SuiteCopy, 3> copies = {{
      {widgets, false, std::string(nivora::SharedStoreKey::WidgetSavedLocaleKey)},
      {pushSuiteName(), false,
       std::string(nivora::push::PushAugmenterSuiteKey::PushAugmenterSavedLocaleKey)},
      {standardSuiteName(), true, std::string(nivora::kSavedLocaleKey)},
  }};
  // The port of the gallery's picture server changes from run to run; the pictures it serves
  // do not.
  const auto withoutPort = [&picturesBase](std::string text) {
    if (picturesBase.empty()) return text;
    for (size_t at = text.find(picturesBase); at != std::string::npos;
         at = text.find(picturesBase, at)) {
      text.replace(at, picturesBase.size(), "PICTURES");
    }
    return text;
  };
  StoreDigests digests;
  for (const SuiteCopy& copy : copies) {
    auto target = openSuite(destination, copy);
    if (!target) return Error{"the copy of " + copy.suite + " " + target.error()};
    // The source is opened only where it exists, so that the gallery never makes a store.
    const std::string folder = copy.standard ? copy.suite + ".standard" : copy.suite;
    std::error_code error;
    if (fs::exists(source / folder, error)) {
      auto from = openSuite(source, copy);
      if (!from) return Error{"suite " + copy.suite + " " + from.error()};
      std::vector<std::string> keys = (*from)->keys();
      std::sort(keys.begin(), keys.end());
      for (const std::string& key : keys) {
        if (key == copy.languageKey) continue;
        auto read = (*from)->read(key);
        if (!read) return Error{"suite " + copy.suite + ": " + read.error()};
        if (!*read) continue;
        if (auto written = (*target)->set(key, **read); !written) {
          return Error{"the copy of " + copy.suite + ": " + written.error()};
        }
        const Expected<std::string> digest = platform::sha256Hex(withoutPort(digestText(**read)));
        if (!digest) return Error{digest.error()};
        digests[copy.suite + "/" + key] = *digest;
      }
    }
    if (auto written = (*target)->set(copy.languageKey, PropertyListValue(languageCode));
        !written) {
      return Error{"the copy of " + copy.suite + ": " + written.error()};
    }
  }
  // Pictures the widget downloaded before are its cache: the copy draws as the widget would.
  const fs::path pictures = source / widgets / "WidgetAffirmationImages";
  std::error_code error;
  if (fs::is_directory(pictures, error)) {
    const fs::path copied = destination / widgets / "WidgetAffirmationImages";
    fs::create_directories(copied, error);
    for (const auto& entry : fs::directory_iterator(pictures, error)) {
      if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
      const Expected<std::string> contents = platform::readFile(entry.path(), kMaxInputFile);
      if (!contents) return Error{"cannot read " + entry.path().string()};
      if (const platform::Status written =
              platform::writeFileAtomically(copied / entry.path().filename(), *contents);
          !written) {
        return Error{"cannot copy " + entry.path().string() + ": " + written.error()};
      }
      const Expected<std::string> digest = platform::sha256Hex(*contents);
      if (!digest) return Error{digest.error()};
      digests[widgets + "/WidgetAffirmationImages/" + entry.path().filename().string()] = *digest;
    }
    if (error) return Error{"cannot copy " + pictures.string() + ": " + error.message()};
  }
  return digests;
}

std::string digestOfReads(const StoreDigests& digests, const std::vector<std::string>& patterns) {
  std::string read;
  for (const std::string& pattern : patterns) {
    read += pattern + '\n';
    if (pattern.ends_with('*')) {
      const std::string prefix = pattern.substr(0, pattern.size() - 1);
      for (auto it = digests.lower_bound(prefix);
           it != digests.end() && it->first.starts_with(prefix); ++it) {
        read += it->first + '\0' + it->second + '\n';
      }
    } else if (const auto found = digests.find(pattern); found != digests.end()) {
      read += found->second + '\n';
    }
  }
  const Expected<std::string> digest = platform::sha256Hex(read);
  // Without the network stack there is no digest; the text itself is then the key.
  return digest ? *digest : read;
}

Expected<std::string> inputsDigest(const fs::path& binDir) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const char* program :
       {"NivoraWidgetExtension", "PushAugmenter", "PushPreview", "NivoraUIShowcase"}) {
    files.push_back(binDir / program);
  }
  for (const auto& entry : fs::directory_iterator(binDir, error)) {
    if (entry.path().extension() == ".so") files.push_back(entry.path());
  }
  for (auto it = fs::recursive_directory_iterator(binDir / "resources", error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  if (error) return Error{"cannot list " + binDir.string() + ": " + error.message()};
  std::sort(files.begin(), files.end());
  std::string digests;
  for (const fs::path& file : files) {
    const Expected<std::string> contents = platform::readFile(file, kMaxInputFile);
    if (!contents) return Error{"cannot read " + file.string()};
    const Expected<std::string> digest = platform::sha256Hex(*contents);
    if (!digest) return Error{digest.error()};
    digests += file.lexically_relative(binDir).generic_string() + '\0' + *digest + '\n';
  }
  return platform::sha256Hex(digests);
}

Expected<std::vector<ServedPicture>> drawServedPictures(const fs::path& scratch) {
  namespace ui = platform::ui;
  auto drawing = ui::drawing();
  if (!drawing) return Error{drawing.error()};
  struct Design {
    std::string name, asset;
    ui::ColorValue top, bottom;
  };
  const std::vector<Design> designs = {
      {"affirmation-01.png", "new_moon_phase_15", {0.16, 0.12, 0.35}, {0.02, 0.02, 0.08}},
      {"affirmation-02.png", "PlanetObject_venus", {0.55, 0.25, 0.45}, {0.10, 0.05, 0.15}},
      {"affirmation-03.png", "new_moon_phase_8", {0.05, 0.30, 0.40}, {0.01, 0.05, 0.10}},
      {"affirmation-04.png", "PlanetObject_jupiter", {0.60, 0.40, 0.20}, {0.15, 0.08, 0.04}},
      {"affirmation-05.png", "new_moon_phase_22", {0.20, 0.35, 0.25}, {0.02, 0.08, 0.05}},
      {"affirmation-06.png", "PlanetObject_moon", {0.30, 0.30, 0.45}, {0.05, 0.05, 0.10}},
      {"notification-1.png", "new_moon_phase_15", {0.10, 0.10, 0.25}, {0.0, 0.0, 0.0}},
      {"notification-2.png", "PlanetObject_sun", {0.70, 0.35, 0.10}, {0.20, 0.05, 0.02}},
  };
  std::vector<ServedPicture> pictures;
  std::error_code error;
  fs::create_directories(scratch, error);
  for (const Design& design : designs) {
    // The picture's subject sits in a corner, small, so that texts drawn over it stay legible.
    const ui::View view = ui::ZStack(
        ui::Alignment::topTrailing(),
        {
            ui::Rectangle().fill(
                ui::LinearGradient{ui::Gradient::colors({design.top, design.bottom})}),
            ui::Image(design.asset).resizable().scaledToFit().frame(120, 120).padding(40),
        });
    const fs::path file = scratch / design.name;
    auto drawn =
        (*drawing)->renderPNG(view, {600, 400}, 1, ui::Environment{}, platform::Date{}, file);
    if (!drawn) return Error{"cannot draw " + design.name + ": " + drawn.error()};
    const Expected<std::string> contents = platform::readFile(file, kMaxInputFile);
    if (!contents) return Error{"cannot read " + file.string()};
    pictures.push_back({design.name, *contents});
  }
  return pictures;
}

}  // namespace nivora::tools
