/*
 * Maps machine identifiers to models, and models to display names and back, over two tables fixed
 * at compile time. deviceModel() collects the input from uname() and the environment and passes it
 * to modelForMachine(), which settles the answer through exact lookups in modelForIdentifier().
 * rawValue() indexes the name table by enumerator, so its rows must follow the enum, while the
 * reverse and identifier lookups scan from the front. Static assertions stop the build when the
 * names are out of order or an identifier is repeated. Nothing is cached, so there is no state to
 * reset between calls.
 */
#include "NivoraUI/DeviceModel.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/Utf8.h"

namespace nivora {
namespace {

// The model repeats what the row's position already says, so that rowsInCaseOrder() can compare
// the two and modelFromRawValue() can return it directly.
struct RawValueRow {
  Model model;
  std::string_view rawValue;
};

// Indexed by the model; the check below keeps each row beside its own case.
constexpr std::array<RawValueRow, kModelCount> kRawValues{{
    {Model::simulator, "simulator/sandbox"},
    {Model::iPod1, "iPod 1"},
    {Model::iPod2, "iPod 2"},
    {Model::iPod3, "iPod 3"},
    {Model::iPod4, "iPod 4"},
    {Model::iPod5, "iPod 5"},
    {Model::iPod6, "iPod 6"},
    {Model::iPod7, "iPod 7"},
    {Model::iPad2, "iPad 2"},
    {Model::iPad3, "iPad 3"},
    {Model::iPad4, "iPad 4"},
    {Model::iPadAir, "iPad Air "},
    {Model::iPadAir2, "iPad Air 2"},
    {Model::iPadAir3, "iPad Air 3"},
    {Model::iPadAir4, "iPad Air 4"},
    {Model::iPadAir5, "iPad Air 5"},
    {Model::iPad5, "iPad 5"},
    {Model::iPad6, "iPad 6"},
    {Model::iPad7, "iPad 7"},
    {Model::iPad8, "iPad 8"},
    {Model::iPad9, "iPad 9"},
    {Model::iPadMini, "iPad Mini"},
    {Model::iPadMini2, "iPad Mini 2"},
    {Model::iPadMini3, "iPad Mini 3"},
    {Model::iPadMini4, "iPad Mini 4"},
    {Model::iPadMini5, "iPad Mini 5"},
    {Model::iPadMini6, "iPad Mini 6"},
    {Model::iPadPro9_7, "iPad Pro 9.7\""},
    {Model::iPadPro10_5, "iPad Pro 10.5\""},
    {Model::iPadPro11, "iPad Pro 11\""},
    {Model::iPadPro2_11, "iPad Pro 11\" 2nd gen"},
    {Model::iPadPro3_11, "iPad Pro 11\" 3rd gen"},
    {Model::iPadPro12_9, "iPad Pro 12.9\""},
    {Model::iPadPro2_12_9, "iPad Pro 2 12.9\""},
    {Model::iPadPro3_12_9, "iPad Pro 3 12.9\""},
    {Model::iPadPro4_12_9, "iPad Pro 4 12.9\""},
    {Model::iPadPro5_12_9, "iPad Pro 5 12.9\""},
    {Model::iPhone4, "iPhone 4"},
    {Model::iPhone4S, "iPhone 4S"},
    {Model::iPhone5, "iPhone 5"},
    {Model::iPhone5S, "iPhone 5S"},
    {Model::iPhone5C, "iPhone 5C"},
    {Model::iPhone6, "iPhone 6"},
    {Model::iPhone6Plus, "iPhone 6 Plus"},
    {Model::iPhone6S, "iPhone 6S"},
    {Model::iPhone6SPlus, "iPhone 6S Plus"},
    {Model::iPhoneSE, "iPhone SE"},
    {Model::iPhone7, "iPhone 7"},
    {Model::iPhone7Plus, "iPhone 7 Plus"},
    {Model::iPhone8, "iPhone 8"},
    {Model::iPhone8Plus, "iPhone 8 Plus"},
    {Model::iPhoneX, "iPhone X"},
    {Model::iPhoneXS, "iPhone XS"},
    {Model::iPhoneXSMax, "iPhone XS Max"},
    {Model::iPhoneXR, "iPhone XR"},
    {Model::iPhone11, "iPhone 11"},
    {Model::iPhone11Pro, "iPhone 11 Pro"},
    {Model::iPhone11ProMax, "iPhone 11 Pro Max"},
    {Model::iPhoneSE2, "iPhone SE 2nd gen"},
    {Model::iPhone12Mini, "iPhone 12 Mini"},
    {Model::iPhone12, "iPhone 12"},
    {Model::iPhone12Pro, "iPhone 12 Pro"},
    {Model::iPhone12ProMax, "iPhone 12 Pro Max"},
    {Model::iPhone13Mini, "iPhone 13 Mini"},
    {Model::iPhone13, "iPhone 13"},
    {Model::iPhone13Pro, "iPhone 13 Pro"},
    {Model::iPhone13ProMax, "iPhone 13 Pro Max"},
    {Model::iPhoneSE3, "iPhone SE 3nd gen"},
    {Model::iPhone14, "iPhone 14"},
    {Model::iPhone14Plus, "iPhone 14 Plus"},
    {Model::iPhone14Pro, "iPhone 14 Pro"},
    {Model::iPhone14ProMax, "iPhone 14 Pro Max"},
    {Model::AppleWatch1, "Apple Watch 1gen"},
    {Model::AppleWatchS1, "Apple Watch Series 1"},
    {Model::AppleWatchS2, "Apple Watch Series 2"},
    {Model::AppleWatchS3, "Apple Watch Series 3"},
    {Model::AppleWatchS4, "Apple Watch Series 4"},
    {Model::AppleWatchS5, "Apple Watch Series 5"},
    {Model::AppleWatchSE, "Apple Watch Special Edition"},
    {Model::AppleWatchS6, "Apple Watch Series 6"},
    {Model::AppleWatchS7, "Apple Watch Series 7"},
    {Model::AppleTV1, "Apple TV 1gen"},
    {Model::AppleTV2, "Apple TV 2gen"},
    {Model::AppleTV3, "Apple TV 3gen"},
    {Model::AppleTV4, "Apple TV 4gen"},
    {Model::AppleTV_4K, "Apple TV 4K"},
    {Model::AppleTV2_4K, "Apple TV 4K 2gen"},
    {Model::unrecognized, "?unrecognized?"},
}};

// Guards the indexing in rawValue(). A swapped or skipped row makes some model differ from its
// position, and a row left off the end is value-initialised to Model::simulator, which is 0 and
// matches only the first position.
constexpr bool rowsInCaseOrder() {
  for (std::size_t i = 0; i < kRawValues.size(); ++i) {
    if (static_cast<std::size_t>(kRawValues[i].model) != i) return false;
  }
  return true;
}
// Adding a model therefore means adding its name row at the same place as its enumerator, before
// `unrecognized`, or the build stops here.
static_assert(rowsInCaseOrder());

// The numbers in an identifier do not follow the model's name: "iPhone7,2" is iPhone6, and
// "iPad13,1" is an iPad Air while "iPad13,4" is an iPad Pro. That is why whole strings are listed
// and nothing is parsed or matched by prefix. Row order does not affect lookups, because no
// identifier appears twice. The size is written by hand and must change with the rows: too small
// does not compile, and too large leaves trailing rows with an empty identifier mapped to
// Model::simulator.
constexpr std::array<MachineIdentifier, 166> kIdentifiers{{
    {"i386", Model::simulator},
    {"x86_64", Model::simulator},
    {"iPod1,1", Model::iPod1},
    {"iPod2,1", Model::iPod2},
    {"iPod3,1", Model::iPod3},
    {"iPod4,1", Model::iPod4},
    {"iPod5,1", Model::iPod5},
    {"iPod7,1", Model::iPod6},
    {"iPod9,1", Model::iPod7},
    {"iPad2,1", Model::iPad2},
    {"iPad2,2", Model::iPad2},
    {"iPad2,3", Model::iPad2},
    {"iPad2,4", Model::iPad2},
    {"iPad3,1", Model::iPad3},
    {"iPad3,2", Model::iPad3},
    {"iPad3,3", Model::iPad3},
    {"iPad3,4", Model::iPad4},
    {"iPad3,5", Model::iPad4},
    {"iPad3,6", Model::iPad4},
    {"iPad4,1", Model::iPadAir},
    {"iPad4,2", Model::iPadAir},
    {"iPad4,3", Model::iPadAir},
    {"iPad5,3", Model::iPadAir2},
    {"iPad5,4", Model::iPadAir2},
    {"iPad11,3", Model::iPadAir3},
    {"iPad11,4", Model::iPadAir3},
    {"iPad13,1", Model::iPadAir4},
    {"iPad13,2", Model::iPadAir4},
    {"iPad13,16", Model::iPadAir5},
    {"iPad13,17", Model::iPadAir5},
    {"iPad6,11", Model::iPad5},
    {"iPad6,12", Model::iPad5},
    {"iPad7,5", Model::iPad6},
    {"iPad7,6", Model::iPad6},
    {"iPad7,11", Model::iPad7},
    {"iPad7,12", Model::iPad7},
    {"iPad11,6", Model::iPad8},
    {"iPad11,7", Model::iPad8},
    {"iPad12,1", Model::iPad9},
    {"iPad12,2", Model::iPad9},
    {"iPad2,5", Model::iPadMini},
    {"iPad2,6", Model::iPadMini},
    {"iPad2,7", Model::iPadMini},
    {"iPad4,4", Model::iPadMini2},
    {"iPad4,5", Model::iPadMini2},
    {"iPad4,6", Model::iPadMini2},
    {"iPad4,7", Model::iPadMini3},
    {"iPad4,8", Model::iPadMini3},
    {"iPad4,9", Model::iPadMini3},
    {"iPad5,1", Model::iPadMini4},
    {"iPad5,2", Model::iPadMini4},
    {"iPad11,1", Model::iPadMini5},
    {"iPad11,2", Model::iPadMini5},
    {"iPad14,1", Model::iPadMini6},
    {"iPad14,2", Model::iPadMini6},
    {"iPad6,3", Model::iPadPro9_7},
    {"iPad6,4", Model::iPadPro9_7},
    {"iPad7,3", Model::iPadPro10_5},
    {"iPad7,4", Model::iPadPro10_5},
    {"iPad8,1", Model::iPadPro11},
    {"iPad8,2", Model::iPadPro11},
    {"iPad8,3", Model::iPadPro11},
    {"iPad8,4", Model::iPadPro11},
    {"iPad8,9", Model::iPadPro2_11},
    {"iPad8,10", Model::iPadPro2_11},
    {"iPad13,4", Model::iPadPro3_11},
    {"iPad13,5", Model::iPadPro3_11},
    {"iPad13,6", Model::iPadPro3_11},
    {"iPad13,7", Model::iPadPro3_11},
    {"iPad6,7", Model::iPadPro12_9},
    {"iPad6,8", Model::iPadPro12_9},
    {"iPad7,1", Model::iPadPro2_12_9},
    {"iPad7,2", Model::iPadPro2_12_9},
    {"iPad8,5", Model::iPadPro3_12_9},
    {"iPad8,6", Model::iPadPro3_12_9},
    {"iPad8,7", Model::iPadPro3_12_9},
    {"iPad8,8", Model::iPadPro3_12_9},
    {"iPad8,11", Model::iPadPro4_12_9},
    {"iPad8,12", Model::iPadPro4_12_9},
    {"iPad13,8", Model::iPadPro5_12_9},
    {"iPad13,9", Model::iPadPro5_12_9},
    {"iPad13,10", Model::iPadPro5_12_9},
    {"iPad13,11", Model::iPadPro5_12_9},
    {"iPhone3,1", Model::iPhone4},
    {"iPhone3,2", Model::iPhone4},
    {"iPhone3,3", Model::iPhone4},
    {"iPhone4,1", Model::iPhone4S},
    {"iPhone5,1", Model::iPhone5},
    {"iPhone5,2", Model::iPhone5},
    {"iPhone6,1", Model::iPhone5S},
    {"iPhone6,2", Model::iPhone5S},
    {"iPhone5,3", Model::iPhone5C},
    {"iPhone5,4", Model::iPhone5C},
    {"iPhone7,2", Model::iPhone6},
    {"iPhone7,1", Model::iPhone6Plus},
    {"iPhone8,1", Model::iPhone6S},
    {"iPhone8,2", Model::iPhone6SPlus},
    {"iPhone8,4", Model::iPhoneSE},
    {"iPhone9,1", Model::iPhone7},
    {"iPhone9,3", Model::iPhone7},
    {"iPhone9,2", Model::iPhone7Plus},
    {"iPhone9,4", Model::iPhone7Plus},
    {"iPhone10,1", Model::iPhone8},
    {"iPhone10,4", Model::iPhone8},
    {"iPhone10,2", Model::iPhone8Plus},
    {"iPhone10,5", Model::iPhone8Plus},
    {"iPhone10,3", Model::iPhoneX},
    {"iPhone10,6", Model::iPhoneX},
    {"iPhone11,2", Model::iPhoneXS},
    {"iPhone11,4", Model::iPhoneXSMax},
    {"iPhone11,6", Model::iPhoneXSMax},
    {"iPhone11,8", Model::iPhoneXR},
    {"iPhone12,1", Model::iPhone11},
    {"iPhone12,3", Model::iPhone11Pro},
    {"iPhone12,5", Model::iPhone11ProMax},
    {"iPhone12,8", Model::iPhoneSE2},
    {"iPhone13,1", Model::iPhone12Mini},
    {"iPhone13,2", Model::iPhone12},
    {"iPhone13,3", Model::iPhone12Pro},
    {"iPhone13,4", Model::iPhone12ProMax},
    {"iPhone14,4", Model::iPhone13Mini},
    {"iPhone14,5", Model::iPhone13},
    {"iPhone14,2", Model::iPhone13Pro},
    {"iPhone14,3", Model::iPhone13ProMax},
    {"iPhone14,6", Model::iPhoneSE3},
    {"iPhone14,7", Model::iPhone14},
    {"iPhone14,8", Model::iPhone14Plus},
    {"iPhone15,2", Model::iPhone14Pro},
    {"iPhone15,3", Model::iPhone14ProMax},
    {"Watch1,1", Model::AppleWatch1},
    {"Watch1,2", Model::AppleWatch1},
    {"Watch2,6", Model::AppleWatchS1},
    {"Watch2,7", Model::AppleWatchS1},
    {"Watch2,3", Model::AppleWatchS2},
    {"Watch2,4", Model::AppleWatchS2},
    {"Watch3,1", Model::AppleWatchS3},
    {"Watch3,2", Model::AppleWatchS3},
    {"Watch3,3", Model::AppleWatchS3},
    {"Watch3,4", Model::AppleWatchS3},
    {"Watch4,1", Model::AppleWatchS4},
    {"Watch4,2", Model::AppleWatchS4},
    {"Watch4,3", Model::AppleWatchS4},
    {"Watch4,4", Model::AppleWatchS4},
    {"Watch5,1", Model::AppleWatchS5},
    {"Watch5,2", Model::AppleWatchS5},
    {"Watch5,3", Model::AppleWatchS5},
    {"Watch5,4", Model::AppleWatchS5},
    {"Watch5,9", Model::AppleWatchSE},
    {"Watch5,10", Model::AppleWatchSE},
    {"Watch5,11", Model::AppleWatchSE},
    {"Watch5,12", Model::AppleWatchSE},
    {"Watch6,1", Model::AppleWatchS6},
    {"Watch6,2", Model::AppleWatchS6},
    {"Watch6,3", Model::AppleWatchS6},
    {"Watch6,4", Model::AppleWatchS6},
    {"Watch6,6", Model::AppleWatchS7},
    {"Watch6,7", Model::AppleWatchS7},
    {"Watch6,8", Model::AppleWatchS7},
    {"Watch6,9", Model::AppleWatchS7},
    {"AppleTV1,1", Model::AppleTV1},
    {"AppleTV2,1", Model::AppleTV2},
    {"AppleTV3,1", Model::AppleTV3},
    {"AppleTV3,2", Model::AppleTV3},
    {"AppleTV5,3", Model::AppleTV4},
    {"AppleTV6,2", Model::AppleTV_4K},
    {"AppleTV11,1", Model::AppleTV2_4K},
}};

// Compares each pair once, 166 * 165 / 2 = 13,695 comparisons, all during the build. Without it a
// repeated identifier would compile and the later row would never be found, since
// modelForIdentifier() stops at the first match.
constexpr bool identifiersUnique() {
  for (std::size_t i = 0; i < kIdentifiers.size(); ++i) {
    for (std::size_t j = i + 1; j < kIdentifiers.size(); ++j) {
      if (kIdentifiers[i].identifier == kIdentifiers[j].identifier) return false;
    }
    // Keeps `unrecognized` purely a fallback: modelForMachine() answers it for unlisted text, so a
    // row naming it would blur listed and unlisted identifiers.
    if (kIdentifiers[i].model == Model::unrecognized) return false;
  }
  return true;
}
static_assert(identifiersUnique());

// Casting each index is valid because the enumerators have no explicit values and so run from 0
// without gaps, and kModelCount is one more than the last, `unrecognized`. An enumerator placed
// after `unrecognized` would be left out of both the count and this array.
constexpr std::array<Model, kModelCount> makeAllModels() {
  std::array<Model, kModelCount> models{};
  for (std::size_t i = 0; i < models.size(); ++i) models[i] = static_cast<Model>(i);
  return models;
}

// Built at compile time, so allModels() can hand out a reference with no initialisation order to
// worry about.
constexpr auto kAllModels = makeAllModels();

// Read only by deviceModel(); modelForMachine() receives the value as an argument, which lets
// callers try any combination without touching the environment.
constexpr char kSimulatorVariable[] = "SIMULATOR_MODEL_IDENTIFIER";

}  // namespace

// The reference is to a constant with static storage, so it stays valid for the whole run.
const std::array<Model, kModelCount>& allModels() { return kAllModels; }

// The index is not range-checked, so the argument must be a declared enumerator, not an arbitrary
// integer cast to Model. The returned view points at a string literal and never expires.
std::string_view rawValue(Model model) {
  return kRawValues[static_cast<std::size_t>(model)].rawValue;
}

// Scans in enum order and returns the first equal name, so the names must stay distinct for every
// model to be reachable. The text "?unrecognized?" gives Model::unrecognized, which is different
// from the empty result for unknown text.
std::optional<Model> modelFromRawValue(std::string_view text) {
  for (const auto& row : kRawValues) {
    if (row.rawValue == text) return row.model;
  }
  return std::nullopt;
}

// The span refers to the static table itself, so neither it nor the identifiers inside it need
// copying to be kept.
std::span<const MachineIdentifier> machineIdentifiers() { return kIdentifiers; }

// A linear scan comparing length and bytes, so "iPhone15,3 " with a trailing space finds nothing.
// The empty result lets modelForMachine() treat an unlisted machine and an unlisted simulator
// variable differently.
std::optional<Model> modelForIdentifier(std::string_view identifier) {
  const auto* row = std::find_if(kIdentifiers.begin(), kIdentifiers.end(),
                                 [&](const auto& r) { return r.identifier == identifier; });
  if (row == kIdentifiers.end()) return std::nullopt;
  return row->model;
}

// The machine is settled first, and the variable matters only once the machine proves to be a
// simulator. For example, "x86_64" with "iPhone14,7" gives iPhone14, "iPhone15,3" with the same
// variable stays iPhone14ProMax, and "arm64" with it is unrecognized.
Model modelForMachine(std::string_view machine,
                      std::optional<std::string_view> simulatorModelIdentifier) {
  // Every listed identifier is plain ASCII, so ill-formed text could not match anyway; testing it
  // first makes the rule hold whatever the table contains.
  if (!platform::isValidUtf8(machine)) return Model::unrecognized;
  const auto model = modelForIdentifier(machine);
  if (!model) return Model::unrecognized;
  // A real device returns here, before the variable is looked at, so a stray setting in its
  // environment cannot change the answer.
  if (*model != Model::simulator) return *model;
  if (simulatorModelIdentifier) {
    // The variable needs no UTF-8 test of its own, since ill-formed text equals no listed
    // identifier and falls through to `simulator`. A variable that names a simulator, such as
    // "x86_64", is listed and also yields `simulator`.
    if (const auto simulated = modelForIdentifier(*simulatorModelIdentifier)) return *simulated;
  }
  return Model::simulator;
}

// The views built here point into the local struct and the process environment. That is enough
// because modelForMachine() returns a plain enum value and keeps neither.
Model deviceModel() {
  utsname names{};
  // On failure the struct holds no usable name, so the answer is the same as for an unlisted
  // machine and the variable is not consulted.
  if (uname(&names) != 0) return Model::unrecognized;
  // The field is NUL-terminated within its array; strnlen guards a system that fills it.
  const std::string_view machine(names.machine, strnlen(names.machine, sizeof names.machine));
  const char* simulated = std::getenv(kSimulatorVariable);
  // A null pointer must not reach the string_view constructor, so an unset variable becomes an
  // empty optional. One that is set but empty is passed as "", which is not listed, so a simulator
  // still answers `simulator`.
  return modelForMachine(
      machine, simulated != nullptr ? std::optional<std::string_view>(simulated) : std::nullopt);
}

}  // namespace nivora
