#include "platform/foundation/StringFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace platform {
namespace {

// Width and precision beyond this are treated as a malformed specifier, so a hostile table
// cannot make one format call allocate gigabytes.
constexpr int kMaxWidth = 1000;

struct Spec {
  std::optional<size_t> position;  // 1-based, from "%N$"
  bool leftAlign = false;
  bool plus = false;
  bool space = false;
  bool zeroPad = false;
  bool alternate = false;
  int width = 0;
  std::optional<int> precision;
  char conversion = 0;
};

// Reads a decimal number of at most kMaxWidth; none when there are no digits or it is too big.
std::optional<int> readNumber(std::string_view text, size_t& i) {
  size_t start = i;
  int value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    if (value > kMaxWidth) return std::nullopt;
    ++i;
  }
  if (i == start) return std::nullopt;
  return value;
}

// Parses the specifier starting after '%' at `i`. On success `i` points past the conversion.
std::optional<Spec> parseSpec(std::string_view text, size_t& i) {
  Spec spec;
  size_t j = i;
  // Positional "%N$".
  {
    size_t k = j;
    if (auto n = readNumber(text, k); n && k < text.size() && text[k] == '$') {
      if (*n == 0) return std::nullopt;
      spec.position = static_cast<size_t>(*n);
      j = k + 1;
    }
  }
  for (; j < text.size(); ++j) {
    const char c = text[j];
    if (c == '-')
      spec.leftAlign = true;
    else if (c == '+')
      spec.plus = true;
    else if (c == ' ')
      spec.space = true;
    else if (c == '0')
      spec.zeroPad = true;
    else if (c == '#')
      spec.alternate = true;
    else if (c == '\'')
      continue;  // grouping: accepted, not applied (POSIX locale)
    else
      break;
  }
  if (j < text.size() && text[j] >= '1' && text[j] <= '9') {
    auto w = readNumber(text, j);
    if (!w) return std::nullopt;
    spec.width = *w;
  }
  if (j < text.size() && text[j] == '.') {
    ++j;
    if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      auto p = readNumber(text, j);
      if (!p) return std::nullopt;
      spec.precision = *p;
    } else {
      spec.precision = 0;
    }
  }
  // Length modifiers: only those of the supported forms.
  if (text.substr(j, 2) == "ll")
    j += 2;
  else if (j < text.size() && (text[j] == 'l' || text[j] == 'q' || text[j] == 'z'))
    j += 1;
  if (j >= text.size()) return std::nullopt;
  const char conversion = text[j];
  if (conversion != '@' && conversion != 'd' && conversion != 'i' && conversion != 'u' &&
      conversion != 'f')
    return std::nullopt;
  spec.conversion = conversion;
  i = j + 1;
  return spec;
}

std::string pad(std::string body, const Spec& spec, bool numeric) {
  if (static_cast<int>(body.size()) >= spec.width) return body;
  const size_t fill = static_cast<size_t>(spec.width) - body.size();
  if (spec.leftAlign) return body + std::string(fill, ' ');
  if (numeric && spec.zeroPad && !(spec.precision && spec.conversion != 'f')) {
    // Zeros go after the sign.
    size_t signEnd =
        (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
    return body.substr(0, signEnd) + std::string(fill, '0') + body.substr(signEnd);
  }
  return std::string(fill, ' ') + body;
}

std::string signed_(const Spec& spec, bool negative, std::string magnitude) {
  if (negative) return "-" + magnitude;
  if (spec.plus) return "+" + magnitude;
  if (spec.space) return " " + magnitude;
  return magnitude;
}

std::string formatInteger(const Spec& spec, int64_t value) {
  std::string digits;
  bool negative = false;
  if (spec.conversion == 'u') {
    digits = std::to_string(static_cast<uint64_t>(value));
  } else {
    negative = value < 0;
    const uint64_t magnitude =
        negative ? ~static_cast<uint64_t>(value) + 1 : static_cast<uint64_t>(value);
    digits = std::to_string(magnitude);
  }
  if (spec.precision) {
    if (*spec.precision == 0 && value == 0) digits.clear();
    if (static_cast<int>(digits.size()) < *spec.precision)
      digits.insert(0, static_cast<size_t>(*spec.precision) - digits.size(), '0');
  }
  return pad(spec.conversion == 'u' ? digits : signed_(spec, negative, digits), spec, true);
}

std::string formatDouble(const Spec& spec, double value) {
  const int precision = spec.precision.value_or(6);
  if (!std::isfinite(value)) {
    std::string word = std::isnan(value) ? "nan" : "inf";
    return pad(signed_(spec, std::signbit(value) && !std::isnan(value), word), spec, false);
  }
  // The format below is a fixed literal; only the precision (bounded) and value vary.
  char buffer[kMaxWidth + 400];
  std::snprintf(buffer, sizeof buffer, "%.*f", precision, std::fabs(value));
  std::string magnitude = buffer;
  if (spec.alternate && precision == 0) magnitude += '.';
  return pad(signed_(spec, std::signbit(value), magnitude), spec, true);
}

// How %@ shows a value: texts as they are, integers in decimal, doubles in their shortest form.
std::string describe(const FormatArgument& argument) {
  if (const auto* s = std::get_if<std::string>(&argument)) return *s;
  if (const auto* i = std::get_if<int64_t>(&argument)) return std::to_string(*i);
  const double d = std::get<double>(argument);
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
  return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

std::optional<std::string> render(const Spec& spec, const FormatArgument& argument) {
  switch (spec.conversion) {
    case '@': {
      std::string text = describe(argument);
      if (spec.precision && std::holds_alternative<std::string>(argument) &&
          static_cast<size_t>(*spec.precision) < text.size())
        text.resize(static_cast<size_t>(*spec.precision));
      return pad(std::move(text), spec, false);
    }
    case 'd':
    case 'i':
    case 'u':
      if (const auto* i = std::get_if<int64_t>(&argument)) return formatInteger(spec, *i);
      return std::nullopt;
    case 'f':
      if (const auto* d = std::get_if<double>(&argument)) return formatDouble(spec, *d);
      if (const auto* i = std::get_if<int64_t>(&argument))
        return formatDouble(spec, static_cast<double>(*i));
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string formatString(std::string_view format, std::span<const FormatArgument> arguments) {
  std::string out;
  out.reserve(format.size() + 16);
  size_t nextSequential = 0;
  size_t i = 0;
  while (i < format.size()) {
    const size_t percent = format.find('%', i);
    if (percent == std::string_view::npos) {
      out.append(format.substr(i));
      break;
    }
    out.append(format.substr(i, percent - i));
    if (percent + 1 < format.size() && format[percent + 1] == '%') {
      out += '%';
      i = percent + 2;
      continue;
    }
    size_t j = percent + 1;
    std::optional<Spec> spec = parseSpec(format, j);
    if (!spec) {
      // Not a specifier we know: keep the '%' and go on with the text after it.
      out += '%';
      i = percent + 1;
      continue;
    }
    const size_t index = spec->position ? *spec->position - 1 : nextSequential++;
    std::optional<std::string> rendered;
    if (index < arguments.size()) rendered = render(*spec, arguments[index]);
    out.append(rendered ? *rendered : std::string(format.substr(percent, j - percent)));
    i = j;
  }
  return out;
}

}  // namespace platform
