#pragma once
// The languages the packaged resources are translated into, as the main app names them: the code
// it saves ("zht"), the language folder holding that language's texts ("zh-Hant") and the device
// locale a device speaking it has ("zh_TW"). One table for the extension's texts and date
// formats, the demo data and the gallery.
//
//   code  folder   locale      code  folder   locale
//   en    en       en_US       ru    ru       ru_RU
//   fr    fr-CA    fr_CA       ko    ko       ko_KR
//   de    de       de_DE       zh    zh-Hans  zh_CN
//   es    es       es_ES       zht   zh-Hant  zh_TW
//   it    it       it_IT       pt    pt-PT    pt_PT
//
// Compiled in rather than packaged: the folder of a code also decides the locale dates are
// formatted in, which must not change with the resources a program finds.

#include <span>
#include <string_view>

namespace platform {

struct PackagedLanguage {
  std::string_view code;
  std::string_view folder;
  std::string_view locale;
  std::string_view name;  // in English, for people: "Chinese (Traditional)"
};

// The table above, in its order; English first.
std::span<const PackagedLanguage> packagedLanguages();

// The language of a saved code (exact, case-sensitive match); English for anything else.
const PackagedLanguage& packagedLanguage(std::string_view code);

}  // namespace platform
