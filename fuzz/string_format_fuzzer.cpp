// Format texts come from string tables (outside input) and their arguments from stored records.
// The input is split with FuzzedDataProvider into a format text, up to six arguments of any kind,
// and one specifier assembled from flags, width, precision and length modifier. Checks:
// - without arguments every specifier stays as written and only "%%" becomes "%";
// - a text without "%" comes back unchanged, whatever the arguments;
// - the output stays within a bound set by the format's length and its number of "%";
// - one assembled specifier formats exactly as the C library does (on a format this target
//   builds from a fixed alphabet, never on fuzz input), with the text around it kept.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/StringFormat.h"

namespace {

using nivora::fuzz::printable;
using platform::FormatArgument;
using platform::formatString;

constexpr size_t kMaxArgumentLength = 64;

// What formatting without arguments must give: "%%" read left to right becomes "%".
std::string collapsePercents(std::string_view format) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    out += format[i];
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') ++i;
  }
  return out;
}

double consumeDouble(FuzzedDataProvider& provider) {
  switch (provider.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      return provider.ConsumeFloatingPoint<double>();
    case 1:
      return provider.ConsumeFloatingPointInRange<double>(-1e6, 1e6);
    case 2:
      return std::bit_cast<double>(provider.ConsumeIntegral<uint64_t>());  // any bits
    default:
      return provider.ConsumeBool() ? std::numeric_limits<double>::infinity()
                                    : -std::numeric_limits<double>::infinity();
  }
}

FormatArgument consumeArgument(FuzzedDataProvider& provider) {
  switch (provider.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      return provider.ConsumeRandomLengthString(kMaxArgumentLength);
    case 1:
      return provider.ConsumeIntegral<int64_t>();
    default:
      return consumeDouble(provider);
  }
}

std::string cFormat(const char* cFormat, ...) __attribute__((format(printf, 1, 2)));
std::string cFormat(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list copy;
  va_copy(copy, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, arguments);
  va_end(arguments);
  out.resize(static_cast<size_t>(std::max(length, 0)));
  return out;
}

// Builds one specifier, formats it between fixed texts and compares with the C library.
void checkOneSpecifier(FuzzedDataProvider& provider) {
  static constexpr char kConversions[] = {'@', 'd', 'i', 'u', 'f'};
  const char conversion = kConversions[provider.ConsumeIntegralInRange<size_t>(0, 4)];
  const bool numeric = conversion != '@';

  std::string flags;
  const auto flagBits = provider.ConsumeIntegral<uint8_t>();
  static constexpr char kFlags[] = {'-', '+', ' ', '0', '#', '\''};
  for (size_t k = 0; k < sizeof kFlags; ++k) {
    if (!(flagBits & (1u << k))) continue;
    // C leaves these undefined; the platform's choices are checked elsewhere.
    if (kFlags[k] == '#' && conversion != 'f') continue;
    if ((kFlags[k] == '0' || kFlags[k] == '+' || kFlags[k] == ' ') && !numeric) continue;
    flags += kFlags[k];
  }
  std::string widthAndPrecision;
  if (provider.ConsumeBool())
    widthAndPrecision += std::to_string(provider.ConsumeIntegralInRange<int>(1, 40));
  if (provider.ConsumeBool()) {
    widthAndPrecision += '.';
    if (provider.ConsumeBool())
      widthAndPrecision += std::to_string(provider.ConsumeIntegralInRange<int>(0, 40));
  }
  static constexpr const char* kLengths[] = {"", "l", "ll", "q", "z"};
  const std::string length = numeric ? kLengths[provider.ConsumeIntegralInRange<size_t>(0, 4)] : "";
  const std::string position = provider.ConsumeBool() ? "1$" : "";

  const std::string format =
      "<" + ("%" + position + flags + widthAndPrecision + length + conversion) + ">";
  const std::string cSpec = "%" + flags + widthAndPrecision;
  std::string expected;
  FormatArgument argument;
  if (conversion == '@') {
    std::string text = provider.ConsumeRandomLengthString(kMaxArgumentLength);
    std::erase(text, '\0');  // the C side stops at the first NUL
    expected = cFormat((cSpec + "s").c_str(), text.c_str());
    argument = std::move(text);
  } else if (conversion == 'f') {
    const double value = consumeDouble(provider);
    if (std::isnan(value)) return;  // glibc writes "-nan" for a NaN with its sign bit set
    expected = cFormat((cSpec + "f").c_str(), value);
    argument = value;
  } else {
    const auto value = provider.ConsumeIntegral<int64_t>();
    expected = conversion == 'u'
                   ? cFormat((cSpec + "llu").c_str(), static_cast<unsigned long long>(value))
                   : cFormat((cSpec + "lld").c_str(), static_cast<long long>(value));
    argument = value;
  }
  const std::string got = formatString(format, {argument});
  FUZZ_CHECK(got == "<" + expected + ">", "format " + format + " gives " + printable(got) +
                                              ", C gives <" + printable(expected) + ">");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::string format = provider.ConsumeRandomLengthString(512);
  std::vector<FormatArgument> arguments(provider.ConsumeIntegralInRange<size_t>(0, 6));
  for (FormatArgument& argument : arguments) argument = consumeArgument(provider);

  const std::string bare = formatString(format, std::span<const FormatArgument>());
  FUZZ_CHECK(bare == collapsePercents(format),
             "without arguments: " + printable(format) + " gives " + printable(bare));

  const std::string out = formatString(format, arguments);
  const auto specifiers = static_cast<size_t>(std::count(format.begin(), format.end(), '%'));
  if (specifiers == 0) FUZZ_CHECK(out == format, "text without % changed: " + printable(format));
  // One specifier writes at most a width of 1000 or a number of 1000 digits of precision
  // (plus the integer part of a double), or an argument's text.
  const size_t perSpecifier = 1400 + kMaxArgumentLength;
  FUZZ_CHECK(out.size() <= format.size() + specifiers * perSpecifier,
             "output of " + std::to_string(out.size()) + " bytes for format " + printable(format));

  checkOneSpecifier(provider);
  return 0;
}
