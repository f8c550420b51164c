#pragma once
// A program's entry: its command line (options and arguments bound to the caller's variables,
// subcommands, --help), the device it runs as (--now, --time-zone, --locale) and how it reports
// a failure ("<program>: <reason>" and an exit status, ExitStatus.h). Every host and tool enters
// through it and never sees the parser behind it.
//
//   platform::CommandLine line("Reads the suites", "appgroup");
//   std::string group;
//   platform::DeviceOptions device;
//   platform::CommandLine::Command& read = line.subcommand("read", "Print one value");
//   read.argument("GROUP", group, "the app group").deviceOptions(device);
//   if (const std::optional<int> status = line.parse(argc, argv, out, err)) return *status;
//   if (const platform::Status s = line.configureDevice(device); !s)
//     return line.fail(err, platform::kMalformed, s.error());

#include <concepts>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/DeviceOptions.h"
#include "platform/foundation/Expected.h"

namespace platform {

// The variables an option can be bound to.
template <class T>
concept OptionTarget = std::same_as<T, std::string> ||
    std::same_as<T, std::optional<std::string>> || std::same_as<T, std::vector<std::string>> ||
    std::same_as<T, int> || std::same_as<T, std::optional<int>> || std::same_as<T, double> ||
    std::same_as<T, std::optional<double>>;

class CommandLine {
 public:
  // One option of a group of which exactly one must be given.
  struct Choice {
    std::string name;  // "--string"
    std::optional<std::string>* target;
    std::string help;
  };

  // The program itself, or one of its subcommands.
  class Command {
   public:
    // A positional argument the command cannot run without.
    Command& argument(const std::string& name, std::string& target, const std::string& help);
    // An option that must be given.
    Command& requiredOption(const std::string& name, std::string& target, const std::string& help);
    // An option that may be left out: the target keeps its value then. A vector takes one or more
    // values; a number given anything else (an empty value too) is a malformed command line.
    template <OptionTarget T>
    Command& option(const std::string& name, T& target, const std::string& help);
    // A flag without a value: true when given.
    Command& flag(const std::string& name, bool& target, const std::string& help);
    // Options of which exactly one must be given, shown together under `title` in --help.
    Command& exactlyOneOf(const std::string& title, const std::string& help,
                          std::initializer_list<Choice> choices);
    // --now, --time-zone and --locale: the device a program runs as.
    Command& deviceOptions(DeviceOptions& options);
    // Whether this subcommand was the one given (the program itself always is).
    bool chosen() const;

   private:
    friend class CommandLine;
    struct Impl;
    explicit Command(Impl* impl) : impl_(impl) {}
    Impl* impl_;
  };

  struct Outcome {
    enum Kind { kRun, kHelp, kMalformed };
    Kind kind = kRun;
    // kHelp: the help text to print on standard output; kMalformed: what is wrong, one line.
    std::string text;
  };

  CommandLine(const std::string& description, const std::string& programName);
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // The program's own arguments and options.
  Command& program();
  // A subcommand; once a program has any, exactly one must be given.
  Command& subcommand(const std::string& name, const std::string& description);

  // The name the program reports itself by.
  const std::string& programName() const;
  // The name a program was started under (argv[0] without its folder), else `fallback`.
  static std::string startedName(int argc, const char* const* argv, std::string_view fallback);

  // Reads argv (argv[0] is the program). Parses once.
  Outcome parse(int argc, const char* const* argv);
  // As parse, for a program's entry: none when the program is to run; otherwise the exit status
  // to end with, having printed the help on `out` (kServed) or "<program>: why" on `err`
  // (kMalformed).
  std::optional<int> parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

  // Writes "<program>: <reason>" (one line) on `err` and gives `status`.
  int fail(std::ostream& err, int status, std::string_view reason) const;

  // The device the parsed device options describe over the process's current one; the reason
  // when they are malformed (the program then ends with kMalformed).
  Expected<DeviceSettings> deviceSettings(const DeviceOptions& options) const;
  // As deviceSettings, and made the process's device (Device::configure): hosts call it once
  // before serving.
  Status configureDevice(const DeviceOptions& options) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// --scale, pixels a point for a drawing: 1, 2 or 3; else "--scale: must be 1, 2 or 3".
Status checkScale(int scale);

}  // namespace platform
