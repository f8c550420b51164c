#include "platform/bundle/Languages.h"

#include <array>

namespace platform {
namespace {

constexpr std::array<PackagedLanguage, 10> kLanguages{{
    {"en", "en", "en_US", "English"},
    {"fr", "fr-CA", "fr_CA", "French"},
    {"de", "de", "de_DE", "German"},
    {"es", "es", "es_ES", "Spanish"},
    {"it", "it", "it_IT", "Italian"},
    {"ru", "ru", "ru_RU", "Russian"},
    {"ko", "ko", "ko_KR", "Korean"},
    {"zh", "zh-Hans", "zh_CN", "Chinese (Simplified)"},
    {"zht", "zh-Hant", "zh_TW", "Chinese (Traditional)"},
    {"pt", "pt-PT", "pt_PT", "Portuguese"},
}};

}  // namespace

std::span<const PackagedLanguage> packagedLanguages() { return kLanguages; }

const PackagedLanguage& packagedLanguage(std::string_view code) {
  for (const PackagedLanguage& language : kLanguages)
    if (language.code == code) return language;
  return kLanguages.front();
}

}  // namespace platform
