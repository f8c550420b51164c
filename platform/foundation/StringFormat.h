#pragma once
// Printf-style formatting of localised format texts, as the platform's string formatting does for
// "%@", "%d", "%i", "%ld", "%lld", "%u", "%f", "%%" and positional forms such as "%1$@", with the
// usual flags, width and precision ("%05.2f").
//
// Format texts come from string tables, which are outside input, so formatting never reads past
// the arguments and never hands the text to the C printf family. A specifier that cannot be
// served — its argument is missing, or the argument's kind does not fit (text for "%d") — and an
// unknown conversion are copied to the output as written, so a faulty translation stays visible
// instead of crashing or showing another argument.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// One argument: a text (for %@), a signed integer (for %d/%i/%ld/%lld/%u and %@), or a double
// (for %f and %@). An integer is also accepted by %f; a double is not accepted by %d.
using FormatArgument = std::variant<std::string, int64_t, double>;

std::string formatString(std::string_view format, std::span<const FormatArgument> arguments);

inline std::string formatString(std::string_view format,
                                std::initializer_list<FormatArgument> arguments) {
  return formatString(format, std::span<const FormatArgument>(arguments.begin(), arguments.size()));
}

}  // namespace platform
