#pragma once
// A program's command line: options and arguments bound to the caller's variables, subcommands,
// and --help. Programs describe their command line here and never see the parser behind it.
//
//   platform::CommandLine line("Reads the suites", "appgroup");
//   std::string group;
//   platform::CommandLine::Command& read = line.subcommand("read", "Print one value");
//   read.argument("GROUP", group, "the app group");
//   if (const std::optional<int> status = line.parse(argc, argv, out, err)) return *status;

#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/foundation/DeviceOptions.h"

namespace platform {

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
    // An option that may be left out: the target keeps its value then.
    Command& option(const std::string& name, std::string& target, const std::string& help);
    Command& option(const std::string& name, std::optional<std::string>& target,
                    const std::string& help);
    // A whole number; anything else is a malformed command line.
    Command& option(const std::string& name, std::optional<int>& target, const std::string& help);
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

  // Reads argv (argv[0] is the program). Parses once.
  Outcome parse(int argc, const char* const* argv);
  // As parse, for a program's entry: none when the program is to run; otherwise the exit status
  // to end with, having printed the help on `out` (kServed) or "<program>: why" on `err`
  // (kMalformed).
  std::optional<int> parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
