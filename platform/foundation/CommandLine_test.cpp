#include "platform/foundation/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/foundation/ExitStatus.h"

namespace platform {
namespace {

// One parse of a small host's command line: a subcommand with a required option, numbers, a list
// and the device options.
struct Parsed {
  std::optional<int> status;
  std::string out, err;
  std::string notification;
  std::vector<std::string> then;
  double wait = 10;
  std::optional<double> dismissAfter;
  int scale = 3;
  DeviceOptions device;
};

Parsed parse(std::vector<const char*> args) {
  Parsed parsed;
  CommandLine line("Shows notifications", "host");
  line.program().option("--wait", parsed.wait, "seconds").deviceOptions(parsed.device);
  line.subcommand("show", "show one")
      .requiredOption("--notification", parsed.notification, "the request")
      .option("--then", parsed.then, "more requests")
      .option("--dismiss-after", parsed.dismissAfter, "seconds")
      .option("--scale", parsed.scale, "pixels a point");
  args.insert(args.begin(), "/usr/bin/host");
  std::ostringstream out, err;
  parsed.status = line.parse(static_cast<int>(args.size()), args.data(), out, err);
  parsed.out = out.str();
  parsed.err = err.str();
  return parsed;
}

TEST(CommandLineTest, BindsEveryKindOfOptionOfAProgramAndItsSubcommand) {
  const Parsed parsed =
      parse({"show", "--notification", "a.json", "--then", "b.json", "c.json", "--dismiss-after",
             "1.5", "--scale", "2", "--wait", "0.25", "--time-zone", "Europe/Paris"});
  ASSERT_FALSE(parsed.status) << parsed.err;
  EXPECT_EQ(parsed.notification, "a.json");
  EXPECT_EQ(parsed.then, (std::vector<std::string>{"b.json", "c.json"}));
  EXPECT_EQ(parsed.dismissAfter, 1.5);
  EXPECT_EQ(parsed.scale, 2);
  EXPECT_EQ(parsed.wait, 0.25);
  EXPECT_EQ(parsed.device.timeZone, "Europe/Paris");
  EXPECT_FALSE(parsed.device.now);
}

TEST(CommandLineTest, AMalformedLineIsReportedInOneLineWithStatusTwo) {
  const std::vector<std::vector<const char*>> cases = {
      {"show"},                                                // the required option
      {"show", "--notification", "a", "--scale", ""},          // an empty whole number
      {"show", "--notification", "a", "--dismiss-after", ""},  // an empty number
      {"show", "--notification", "a", "--wait", "soon"},       // not a number
      {"show", "--notification", "a", "--scale", "1.5"},       // not a whole number
      {"--notification", "a"},                                 // no subcommand
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.back());
    const Parsed parsed = parse(args);
    EXPECT_EQ(parsed.status, kMalformed);
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err.rfind("host: ", 0), 0u) << parsed.err;
    EXPECT_EQ(parsed.err.find('\n'), parsed.err.size() - 1) << parsed.err;
  }
}

TEST(CommandLineTest, HelpOfASubcommandIsPrintedAndServed) {
  const Parsed parsed = parse({"show", "--help"});
  EXPECT_EQ(parsed.status, kServed);
  EXPECT_EQ(parsed.err, "");
  EXPECT_NE(parsed.out.find("--notification"), std::string::npos) << parsed.out;
  EXPECT_NE(parsed.out.find("--dismiss-after"), std::string::npos) << parsed.out;
}

TEST(CommandLineTest, MalformedDeviceOptionsGiveTheirReasonAndChangeNoDevice) {
  struct Case {
    DeviceOptions options;
    std::string err;  // empty: accepted
  };
  const Case cases[] = {
      {{"2024-05-10T12:00:00Z", "Europe/Berlin", "de_DE"}, ""},
      {{"yesterday", std::nullopt, std::nullopt}, "--now: not an ISO-8601 instant: yesterday"},
      {{std::nullopt, "Mars/Olympus", std::nullopt},
       "--time-zone: unknown time zone: Mars/Olympus"},
      {{std::nullopt, std::nullopt, ""}, "--locale: empty locale identifier"},
  };
  const CommandLine line("A host", "host");
  const Device::Override kept(Date::fromUnix(0), "UTC", "en_US");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const Status configured = line.configureDevice(c.options);
    EXPECT_EQ(configured.error(), c.err);
    EXPECT_EQ(configured.ok(), c.err.empty());
    if (configured) {
      EXPECT_EQ(Device::now(), *parseISO8601("2024-05-10T12:00:00Z"));
      EXPECT_EQ(Device::timeZoneIdentifier(), "Europe/Berlin");
      EXPECT_EQ(Device::localeIdentifier(), "de_DE");
      Device::configure({std::make_shared<SystemClock>(Date::fromUnix(0)), "UTC", "en_US"});
    } else {
      EXPECT_EQ(Device::timeZoneIdentifier(), "UTC");
      EXPECT_EQ(Device::localeIdentifier(), "en_US");
    }
  }
}

TEST(CommandLineTest, TheStartedNameIsTheProgramFileElseTheFallback) {
  const char* started[] = {"/opt/nivora/bin/PushPreview"};
  EXPECT_EQ(CommandLine::startedName(1, started, "content"), "PushPreview");
  EXPECT_EQ(CommandLine::startedName(0, started, "content"), "content");
}

TEST(CommandLineTest, AScaleIsOneTwoOrThree) {
  for (int scale : {-1, 0, 1, 2, 3, 4}) {
    const Status checked = checkScale(scale);
    EXPECT_EQ(checked.ok(), scale >= 1 && scale <= 3) << scale;
    if (!checked) {
      EXPECT_EQ(checked.error(), "--scale: must be 1, 2 or 3");
    }
  }
}

}  // namespace
}  // namespace platform
