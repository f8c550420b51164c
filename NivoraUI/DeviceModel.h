#pragma once
// The device model: what the platform calls UIDevice.type, read from the machine identifier the
// system reports (uname), with the simulator's own variable consulted on a simulator.

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace nivora {

// 88 models, in their published order. The raw value (rawValue) is the model's display name.
enum class Model {
  simulator,
  iPod1,
  iPod2,
  iPod3,
  iPod4,
  iPod5,
  iPod6,
  iPod7,
  iPad2,
  iPad3,
  iPad4,
  iPadAir,
  iPadAir2,
  iPadAir3,
  iPadAir4,
  iPadAir5,
  iPad5,
  iPad6,
  iPad7,
  iPad8,
  iPad9,
  iPadMini,
  iPadMini2,
  iPadMini3,
  iPadMini4,
  iPadMini5,
  iPadMini6,
  iPadPro9_7,
  iPadPro10_5,
  iPadPro11,
  iPadPro2_11,
  iPadPro3_11,
  iPadPro12_9,
  iPadPro2_12_9,
  iPadPro3_12_9,
  iPadPro4_12_9,
  iPadPro5_12_9,
  iPhone4,
  iPhone4S,
  iPhone5,
  iPhone5S,
  iPhone5C,
  iPhone6,
  iPhone6Plus,
  iPhone6S,
  iPhone6SPlus,
  iPhoneSE,
  iPhone7,
  iPhone7Plus,
  iPhone8,
  iPhone8Plus,
  iPhoneX,
  iPhoneXS,
  iPhoneXSMax,
  iPhoneXR,
  iPhone11,
  iPhone11Pro,
  iPhone11ProMax,
  iPhoneSE2,
  iPhone12Mini,
  iPhone12,
  iPhone12Pro,
  iPhone12ProMax,
  iPhone13Mini,
  iPhone13,
  iPhone13Pro,
  iPhone13ProMax,
  iPhoneSE3,
  iPhone14,
  iPhone14Plus,
  iPhone14Pro,
  iPhone14ProMax,
  AppleWatch1,
  AppleWatchS1,
  AppleWatchS2,
  AppleWatchS3,
  AppleWatchS4,
  AppleWatchS5,
  AppleWatchSE,
  AppleWatchS6,
  AppleWatchS7,
  AppleTV1,
  AppleTV2,
  AppleTV3,
  AppleTV4,
  AppleTV_4K,
  AppleTV2_4K,
  unrecognized,
};

inline constexpr std::size_t kModelCount = static_cast<std::size_t>(Model::unrecognized) + 1;

// Every model, in order.
const std::array<Model, kModelCount>& allModels();

// The display name, quirks kept as published: "iPad Air " ends in a space, the third SE is
// "iPhone SE 3nd gen", and several iPad Pro names end in an inch sign ("iPad Pro 11\"").
std::string_view rawValue(Model model);

// The model whose raw value is exactly `rawValue` (case-sensitive); none for any other text, so
// "iPad Air" without its trailing space gives none.
std::optional<Model> modelFromRawValue(std::string_view rawValue);

struct MachineIdentifier {
  std::string_view identifier;  // as uname reports it, e.g. "iPhone15,3"
  Model model;
};

// The 166 machine identifiers, each once. `unrecognized` has none: it answers every identifier
// not listed. i386 and x86_64 are the simulator.
std::span<const MachineIdentifier> machineIdentifiers();

// The model of one identifier, matched exactly and case-sensitively; none when not listed.
std::optional<Model> modelForIdentifier(std::string_view identifier);

// The model for a machine identifier and the simulator's SIMULATOR_MODEL_IDENTIFIER (none when
// unset). Text that is not valid UTF-8, or not listed, is `unrecognized`. A simulator machine
// answers the model the variable names when it names a listed identifier and `simulator`
// otherwise; any other machine ignores the variable.
Model modelForMachine(std::string_view machine,
                      std::optional<std::string_view> simulatorModelIdentifier);

// The current device's model (UIDevice.type): modelForMachine over the machine field of uname()
// and the process environment, read afresh on every call. Main thread only, as on the platform
// (the environment is read without a lock).
Model deviceModel();

// Prints the raw value, for test failures and logs.
inline std::ostream& operator<<(std::ostream& out, Model model) { return out << rawValue(model); }

}  // namespace nivora
