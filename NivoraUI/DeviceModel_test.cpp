/*
 * Checks the two device tables and the decision made over them. Most tests are lists of cases run
 * through the lookups, covering identifiers to models, models to names and back, and machine and
 * simulator variable pairs given to modelForMachine() as plain arguments. Only the last test
 * touches the real system: it calls deviceModel() with the variable changed around it and works
 * out its expectation from the host's own uname().
 */
#include "NivoraUI/DeviceModel.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/ScopedEnvironment.h"

namespace nivora {
namespace {

using namespace std::string_literals;

// The counts are written as literals on purpose: deriving them from the tables would let a lost
// row pass. Adding a model or an identifier means changing them here as well.
TEST(DeviceModelTest, EightyEightCasesAndOneHundredSixtySixDistinctIdentifiers) {
  EXPECT_EQ(kModelCount, 88u);
  ASSERT_EQ(allModels().size(), 88u);
  EXPECT_EQ(allModels().front(), Model::simulator);
  EXPECT_EQ(allModels().back(), Model::unrecognized);

  ASSERT_EQ(machineIdentifiers().size(), 166u);
  std::set<std::string_view> identifiers;
  std::set<Model> modelsWithIdentifiers;
  for (const auto& [identifier, model] : machineIdentifiers()) {
    identifiers.insert(identifier);
    modelsWithIdentifiers.insert(model);
    // Also shows that the scan reaches each identifier's own row and is not stopped by an earlier
    // one.
    EXPECT_EQ(modelForIdentifier(identifier), model) << identifier;
  }
  EXPECT_EQ(identifiers.size(), 166u);
  // Every model but `unrecognized` is reachable from at least one identifier.
  EXPECT_EQ(modelsWithIdentifiers.size(), 87u);
  EXPECT_FALSE(modelsWithIdentifiers.contains(Model::unrecognized));
}

TEST(DeviceModelTest, IdentifiersToModels) {
  const struct {
    // Held as std::string so that the case ending in a NUL keeps it: that text has seven
    // characters, not six, and so must not match "x86_64".
    std::string machine;
    Model model;
  } cases[] = {
      {"i386", Model::simulator},
      {"x86_64", Model::simulator},
      {"iPod1,1", Model::iPod1},
      {"iPod7,1", Model::iPod6},  // the iPod identifiers skip numbers
      {"iPod9,1", Model::iPod7},
      {"iPad2,4", Model::iPad2},
      {"iPad2,5", Model::iPadMini},
      {"iPad4,3", Model::iPadAir},
      {"iPad13,17", Model::iPadAir5},
      {"iPad14,2", Model::iPadMini6},
      {"iPad8,10", Model::iPadPro2_11},
      {"iPad13,11", Model::iPadPro5_12_9},
      {"iPhone7,1", Model::iPhone6Plus},  // crossed: the Plus comes first
      {"iPhone7,2", Model::iPhone6},
      {"iPhone8,4", Model::iPhoneSE},
      {"iPhone12,8", Model::iPhoneSE2},
      {"iPhone14,6", Model::iPhoneSE3},
      {"iPhone14,7", Model::iPhone14},
      {"iPhone15,3", Model::iPhone14ProMax},
      {"Watch5,12", Model::AppleWatchSE},
      {"Watch6,9", Model::AppleWatchS7},
      {"AppleTV5,3", Model::AppleTV4},
      {"AppleTV11,1", Model::AppleTV2_4K},
      // Not listed.
      {"iPhone15,4", Model::unrecognized},
      {"arm64", Model::unrecognized},
      {"aarch64", Model::unrecognized},
      {"iphone15,3", Model::unrecognized},  // case-sensitive
      {"iPhone15,3 ", Model::unrecognized},
      {"", Model::unrecognized},
      {"x86_64\0"s, Model::unrecognized},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.machine);
    EXPECT_EQ(modelForMachine(c.machine, std::nullopt), c.model);
  }
}

TEST(DeviceModelTest, RawValuesKeepTheirQuirks) {
  const struct {
    Model model;
    std::string_view raw;
  } cases[] = {
      {Model::simulator, "simulator/sandbox"},
      {Model::iPod6, "iPod 6"},
      {Model::iPadAir, "iPad Air "},  // nine characters, the last a space
      {Model::iPadAir2, "iPad Air 2"},
      {Model::iPadPro9_7, "iPad Pro 9.7\""},
      {Model::iPadPro11, "iPad Pro 11\""},
      {Model::iPadPro2_11, "iPad Pro 11\" 2nd gen"},
      {Model::iPadPro3_11, "iPad Pro 11\" 3rd gen"},
      {Model::iPadPro2_12_9, "iPad Pro 2 12.9\""},
      {Model::iPadPro5_12_9, "iPad Pro 5 12.9\""},
      {Model::iPhone6SPlus, "iPhone 6S Plus"},
      {Model::iPhoneSE2, "iPhone SE 2nd gen"},
      {Model::iPhoneSE3, "iPhone SE 3nd gen"},
      {Model::iPhone14ProMax, "iPhone 14 Pro Max"},
      {Model::AppleWatch1, "Apple Watch 1gen"},
      {Model::AppleWatchSE, "Apple Watch Special Edition"},
      {Model::AppleTV_4K, "Apple TV 4K"},
      {Model::AppleTV2_4K, "Apple TV 4K 2gen"},
      {Model::unrecognized, "?unrecognized?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(rawValue(c.model), c.raw);
    // Checking the way back as well means a misspelt name in the table cannot hide behind a
    // lenient reverse lookup.
    EXPECT_EQ(modelFromRawValue(c.raw), c.model);
  }
  EXPECT_EQ(rawValue(Model::iPadAir).size(), 9u);
}

// modelFromRawValue() returns the first match, so this passes only if all 88 names differ; with
// two equal names the later model would come back as the earlier one.
TEST(DeviceModelTest, EveryModelRoundTripsThroughItsRawValue) {
  for (const Model model : allModels()) {
    SCOPED_TRACE(static_cast<int>(model));
    EXPECT_FALSE(rawValue(model).empty());
    EXPECT_EQ(modelFromRawValue(rawValue(model)), model);
  }
}

// Near misses of listed names: a missing trailing space or inch sign, different case, an extra
// space, "3rd" where the table has "3nd", the enumerator's own name without its question marks,
// and a machine identifier in place of a name.
TEST(DeviceModelTest, OtherTextsBuildNoModel) {
  for (const std::string_view text : {"iPad Air", "iPad Pro 11", "iphone 14", "iPhone 14 ",
                                      "iPhone SE 3rd gen", "unrecognized", "iPhone14,7", ""}) {
    EXPECT_EQ(modelFromRawValue(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(DeviceModelTest, InvalidUtf8IsUnrecognized) {
  for (const std::string& machine :
       {"\xff"s, "x86_\xc0\xb4"s, "iPhone15,3\x80"s, "\xed\xa0\x80"s}) {
    EXPECT_EQ(modelForMachine(machine, std::nullopt), Model::unrecognized);
    // Naming a listed model in the variable does not help, because the machine text is rejected
    // before the variable is considered.
    EXPECT_EQ(modelForMachine(machine, "iPhone14,7"), Model::unrecognized);
  }
  // A simulator whose variable is not valid UTF-8 names nothing listed.
  EXPECT_EQ(modelForMachine("x86_64", "iPhone14,7\xff"), Model::simulator);
}

// Apart from the unset one, the x86_64 cases that end in `simulator` hold an empty text, a display
// name, an unlisted identifier and the simulator's own identifier. Only the last of these is found
// in the table, and it gives the same answer.
TEST(DeviceModelTest, SimulatorVariableIsReadOnlyOnASimulator) {
  const struct {
    std::string_view machine;
    std::optional<std::string_view> variable;
    Model model;
  } cases[] = {
      {"x86_64", "iPhone14,7", Model::iPhone14},           {"i386", "iPad13,16", Model::iPadAir5},
      {"x86_64", std::nullopt, Model::simulator},          {"x86_64", "", Model::simulator},
      {"x86_64", "iPhone 14", Model::simulator},  // a raw value is not an identifier
      {"x86_64", "iPhone15,4", Model::simulator},          {"x86_64", "x86_64", Model::simulator},
      {"arm64", "iPhone14,7", Model::unrecognized},  // not listed: the variable is not consulted
      {"iPhone15,3", "iPhone14,7", Model::iPhone14ProMax},
  };
  for (const auto& c : cases) {
    // The placeholder keeps an unset variable apart from an empty one in a failure message, as
    // both appear among the cases.
    SCOPED_TRACE(std::string(c.machine) + " / " + std::string(c.variable.value_or("(unset)")));
    EXPECT_EQ(modelForMachine(c.machine, c.variable), c.model);
  }
}

// The real lookup: this machine's uname and the process environment.
TEST(DeviceModelTest, DeviceModelReadsUnameAndTheEnvironment) {
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  const std::string machine(names.machine, strnlen(names.machine, sizeof names.machine));
  // Restates the table's two simulator identifiers, so the expectation below fits whichever
  // machine runs the test.
  const bool simulator = machine == "x86_64" || machine == "i386";
  const struct {
    const char* variable;
    Model onSimulator;
  } cases[] = {
      {nullptr, Model::simulator},
      {"iPhone14,7", Model::iPhone14},
      {"iPhone15,4", Model::simulator},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable != nullptr ? c.variable : "(unset)");
    // Declared inside the loop so that it is alive while deviceModel() runs and each case gets its
    // own value. The changing results on a simulator machine also show that deviceModel() reads
    // the environment on each call.
    const platform::ScopedEnvironment variable("SIMULATOR_MODEL_IDENTIFIER", c.variable);
    // On an x86_64 or i386 host the expected model follows the variable. On any other host all
    // three cases expect the same model, which shows that the variable is ignored there.
    EXPECT_EQ(deviceModel(), simulator ? c.onSimulator : modelForMachine(machine, std::nullopt));
  }
}

}  // namespace
}  // namespace nivora
