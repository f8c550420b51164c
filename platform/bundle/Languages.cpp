#include "platform/bundle/Languages.h"

#include <array>

namespace platform {
namespace {

constexpr std::array<PackagedLanguage, 10> kLanguages{{
    {"en", "en", "en_US"},
    {"fr", "fr-CA", "fr_CA"},
    {"de", "de", "de_DE"},
    {"es", "es", "es_ES"},
    {"it", "it", "it_IT"},
    {"ru", "ru", "ru_RU"},
    {"ko", "ko", "ko_KR"},
    {"zh", "zh-Hans", "zh_CN"},
    {"zht", "zh-Hant", "zh_TW"},
    {"pt", "pt-PT", "pt_PT"},
}};

}  // namespace

std::span<const PackagedLanguage> packagedLanguages() { return kLanguages; }

const PackagedLanguage& packagedLanguage(std::string_view code) {
  for (const PackagedLanguage& language : kLanguages)
    if (language.code == code) return language;
  return kLanguages.front();
}

}  // namespace platform
