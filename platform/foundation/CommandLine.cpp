#include "platform/foundation/CommandLine.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/foundation/ExitStatus.h"

namespace platform {
namespace {

// Makes an empty value of every number option of `app` and its subcommands (`--wait ''`) a
// malformed command line: the parser would otherwise take it as zero or as the default. Called
// once every option is declared, before parsing.
void refuseEmptyNumbers(CLI::App& app) {
  // No description: the help text stays as it is.
  const CLI::Validator notEmpty(
      [](const std::string& value) {
        return value.empty() ? std::string("an empty value is not a number") : std::string();
      },
      "");
  for (CLI::Option* option : app.get_options()) {
    const std::string type = option->get_type_name();
    if (option->get_expected_max() > 0 && (type == "INT" || type == "UINT" || type == "FLOAT"))
      option->check(notEmpty);
  }
  for (CLI::App* subcommand : app.get_subcommands({})) refuseEmptyNumbers(*subcommand);
}

}  // namespace

struct CommandLine::Command::Impl {
  CLI::App* app;
};

struct CommandLine::State {
  CLI::App app;
  std::vector<std::unique_ptr<Command::Impl>> impls;
  std::vector<std::unique_ptr<Command>> commands;  // [0] is the program
  bool parsed = false;

  State(const std::string& description, const std::string& programName)
      : app(description, programName) {}

  Command& add(CLI::App* app) {
    impls.push_back(std::make_unique<Command::Impl>(Command::Impl{app}));
    commands.push_back(std::unique_ptr<Command>(new Command(impls.back().get())));
    return *commands.back();
  }
};

CommandLine::Command& CommandLine::Command::argument(const std::string& name, std::string& target,
                                                     const std::string& help) {
  impl_->app->add_option(name, target, help)->required();
  return *this;
}

CommandLine::Command& CommandLine::Command::requiredOption(const std::string& name,
                                                           std::string& target,
                                                           const std::string& help) {
  impl_->app->add_option(name, target, help)->required();
  return *this;
}

template <OptionTarget T>
CommandLine::Command& CommandLine::Command::option(const std::string& name, T& target,
                                                   const std::string& help) {
  impl_->app->add_option(name, target, help);
  return *this;
}

template CommandLine::Command& CommandLine::Command::option(const std::string&, std::string&,
                                                            const std::string&);
template CommandLine::Command& CommandLine::Command::option(const std::string&,
                                                            std::optional<std::string>&,
                                                            const std::string&);
template CommandLine::Command& CommandLine::Command::option(const std::string&,
                                                            std::vector<std::string>&,
                                                            const std::string&);
template CommandLine::Command& CommandLine::Command::option(const std::string&, int&,
                                                            const std::string&);
template CommandLine::Command& CommandLine::Command::option(const std::string&, std::optional<int>&,
                                                            const std::string&);
template CommandLine::Command& CommandLine::Command::option(const std::string&, double&,
                                                            const std::string&);
template CommandLine::Command& CommandLine::Command::option(const std::string&,
                                                            std::optional<double>&,
                                                            const std::string&);

CommandLine::Command& CommandLine::Command::flag(const std::string& name, bool& target,
                                                 const std::string& help) {
  impl_->app->add_flag(name, target, help);
  return *this;
}

CommandLine::Command& CommandLine::Command::exactlyOneOf(const std::string& title,
                                                         const std::string& help,
                                                         std::initializer_list<Choice> choices) {
  CLI::Option_group* group = impl_->app->add_option_group(title, help);
  for (const Choice& choice : choices) group->add_option(choice.name, *choice.target, choice.help);
  group->require_option(1);
  return *this;
}

CommandLine::Command& CommandLine::Command::deviceOptions(DeviceOptions& options) {
  impl_->app->add_option("--now", options.now, "the clock's instant (ISO-8601)");
  impl_->app->add_option("--time-zone", options.timeZone, "the device's time zone (IANA id)");
  impl_->app->add_option("--locale", options.locale, "the device's locale, such as en_GB");
  return *this;
}

bool CommandLine::Command::chosen() const {
  return impl_->app->get_parent() == nullptr || impl_->app->parsed();
}

CommandLine::CommandLine(const std::string& description, const std::string& programName)
    : state_(std::make_unique<State>(description, programName)) {
  state_->add(&state_->app);
}

CommandLine::~CommandLine() = default;

CommandLine::Command& CommandLine::program() { return *state_->commands.front(); }

CommandLine::Command& CommandLine::subcommand(const std::string& name,
                                              const std::string& description) {
  // The program's own options may follow the subcommand ("timeline --now ...").
  state_->app.fallthrough();
  state_->app.require_subcommand(1);
  return state_->add(state_->app.add_subcommand(name, description));
}

CommandLine::Outcome CommandLine::parse(int argc, const char* const* argv) {
  if (state_->parsed) return {Outcome::kMalformed, "the command line was already read"};
  state_->parsed = true;
  refuseEmptyNumbers(state_->app);
  try {
    state_->app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      // --help, of the program or of the subcommand it follows.
      std::ostringstream help;
      state_->app.exit(e, help, help);
      return {Outcome::kHelp, help.str()};
    }
    return {Outcome::kMalformed, e.what()};
  }
  return {};
}

std::optional<int> CommandLine::parse(int argc, const char* const* argv, std::ostream& out,
                                      std::ostream& err) {
  const Outcome outcome = parse(argc, argv);
  switch (outcome.kind) {
    case Outcome::kRun:
      return std::nullopt;
    case Outcome::kHelp:
      out << outcome.text;
      return kServed;
    case Outcome::kMalformed:
      break;
  }
  return fail(err, kMalformed, outcome.text);
}

const std::string& CommandLine::programName() const { return state_->app.get_name(); }

std::string CommandLine::startedName(int argc, const char* const* argv, std::string_view fallback) {
  if (argc > 0 && argv[0] != nullptr) return std::filesystem::path(argv[0]).filename().string();
  return std::string(fallback);
}

int CommandLine::fail(std::ostream& err, int status, std::string_view reason) const {
  return reportFailure(err, programName(), status, reason);
}

Expected<DeviceSettings> CommandLine::deviceSettings(const DeviceOptions& options) const {
  return applyDeviceOptions(options, Device::current());
}

Status CommandLine::configureDevice(const DeviceOptions& options) const {
  Expected<DeviceSettings> settings = deviceSettings(options);
  if (!settings) return settings.failure();
  Device::configure(std::move(*settings));
  return Status::success();
}

Status checkScale(int scale) {
  if (scale < 1 || scale > 3) return Error{"--scale: must be 1, 2 or 3"};
  return {};
}

}  // namespace platform
