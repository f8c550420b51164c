#include "platform/foundation/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <utility>

#include "platform/foundation/Utf8.h"

namespace platform::json {

namespace detail {

// The parser's access to a container's storage while it builds it.
class Builder {
 public:
  static Json::Array& elements(Json& value) { return *value.array_; }
  static void reserveMembers(Json& value, size_t count) { value.reserveMembers(count); }
  // The member of that name, or nullptr.
  static Json* member(Json& value, std::string_view key) {
    return const_cast<Json*>(value.findMember(key));
  }
  static void addMember(Json& value, std::string key, Json member) {
    value.appendMember(std::move(key), std::move(member));
  }
};

}  // namespace detail

namespace {

using detail::Builder;

// A strict JSON reader that builds the value with an explicit stack instead of recursion.
class Parser {
 public:
  Parser(std::string_view text, const ParseOptions& options,
         const std::function<void(Json&&)>* each = nullptr)
      : text_(text), options_(options), each_(each) {}

  Expected<Json> run() {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    Json result;
    if (!parseDocument(result)) return failure();
    skipSpace();
    if (pos_ < text_.size()) {
      unexpected("after the value");
      return failure();
    }
    return result;
  }

 private:
  struct Frame {
    Json container;
    std::string key;   // objects: the key whose value is being read
    size_t keyAt = 0;  // objects: where that key starts
  };

  // Room for the members of a typical record, so reading one does not regrow its storage.
  static constexpr size_t kReservedMembers = 8;

  // Whether the frame's current key is not yet a member.
  bool parseDocument(Json& out) {
    std::vector<Frame> stack;
    Json value;
    for (;;) {
      // A value is expected here.
      skipSpace();
      if (pos_ >= text_.size()) return fail("unexpected end of text where a value was expected");
      const char c = text_[pos_];
      bool complete = true;
      if (c == '{' || c == '[') {
        if (static_cast<int>(stack.size()) >= options_.maxDepth)
          return fail("nested deeper than " + std::to_string(options_.maxDepth) + " levels");
        ++pos_;
        stack.push_back(Frame{c == '{' ? Json(Json::Object()) : Json(Json::Array()), {}, 0});
        skipSpace();
        const char close = c == '{' ? '}' : ']';
        if (pos_ < text_.size() && text_[pos_] == close) {
          ++pos_;
          value = std::move(stack.back().container);
          stack.pop_back();
        } else if (c == '{') {
          Builder::reserveMembers(stack.back().container, kReservedMembers);
          if (!parseKey(stack.back())) return false;
          complete = false;
        } else {
          complete = false;
        }
      } else if (!parseScalar(value)) {
        return false;
      }
      if (!complete) continue;

      // A whole value: it ends the document or joins the innermost container.
      for (;;) {
        if (stack.empty()) {
          out = std::move(value);
          return true;
        }
        Frame& frame = stack.back();
        if (frame.container.is_array() && each_ && stack.size() == 1) {
          (*each_)(std::move(value));  // an element of the text's own array, handed out
        } else if (frame.container.is_array()) {
          Builder::elements(frame.container).push_back(std::move(value));
        } else if (!addMember(frame, std::move(value))) {
          return false;
        }
        skipSpace();
        const bool isObject = frame.container.is_object();
        if (pos_ < text_.size() && text_[pos_] == ',') {
          ++pos_;
          if (isObject && !parseKey(frame)) return false;
          break;  // the next value
        }
        if (pos_ < text_.size() && text_[pos_] == (isObject ? '}' : ']')) {
          ++pos_;
          value = std::move(frame.container);
          stack.pop_back();
          continue;  // the container is itself a whole value
        }
        return unexpected(isObject ? "where ',' or '}' was expected"
                                   : "where ',' or ']' was expected");
      }
    }
  }

  // Reads `"key" :` into the frame.
  bool parseKey(Frame& frame) {
    skipSpace();
    if (pos_ >= text_.size() || text_[pos_] != '"')
      return unexpected("where a key in quotes was expected");
    frame.key.clear();
    frame.keyAt = pos_;
    if (!parseString(frame.key)) return false;
    skipSpace();
    if (pos_ >= text_.size() || text_[pos_] != ':') return unexpected("where ':' was expected");
    ++pos_;
    return true;
  }

  bool addMember(Frame& frame, Json value) {
    // A large object finds its members by an index of their names: reading one is linear.
    Json* earlier = Builder::member(frame.container, frame.key);
    if (earlier == nullptr) {
      Builder::addMember(frame.container, std::move(frame.key), std::move(value));
      return true;
    }
    if (options_.rejectDuplicateKeys) {
      pos_ = frame.keyAt;
      // Quoted as JSON, so a key holding a line break or quote keeps the error one line.
      return fail("the key " + Json(frame.key).dump() + " is written twice in one object");
    }
    // The later value wins.
    *earlier = std::move(value);
    return true;
  }

  bool parseScalar(Json& out) {
    const char c = text_[pos_];
    if (c == '"') {
      std::string text;
      if (!parseString(text)) return false;
      out = std::move(text);
      return true;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return parseNumber(out);
    const auto literal = [&](std::string_view word, Json value) {
      if (text_.substr(pos_, word.size()) != word) return false;
      pos_ += word.size();
      out = std::move(value);
      return true;
    };
    if ((c == 't' && literal("true", true)) || (c == 'f' && literal("false", false)) ||
        (c == 'n' && literal("null", nullptr))) {
      return true;
    }
    return unexpected("where a value was expected");
  }

  bool parseString(std::string& out) {
    ++pos_;  // the opening quote
    for (;;) {
      // Plain ASCII runs are copied at once.
      const size_t runStart = pos_;
      while (pos_ < text_.size()) {
        const auto b = static_cast<unsigned char>(text_[pos_]);
        if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
        ++pos_;
      }
      out.append(text_.substr(runStart, pos_ - runStart));
      if (pos_ >= text_.size()) return fail("unexpected end of text inside a string");
      const auto b = static_cast<unsigned char>(text_[pos_]);
      if (b == '"') {
        ++pos_;
        return true;
      }
      if (b == '\\') {
        if (!parseEscape(out)) return false;
      } else if (b < 0x20) {
        if (b == 0) return fail("NUL byte");
        char name[8];
        std::snprintf(name, sizeof name, "%04X", b);
        return fail(std::string("control character U+") + name + " inside a string");
      } else {
        const size_t length = utf8SequenceLength(pos_);
        if (length == 0) return fail("invalid UTF-8");
        out.append(text_.substr(pos_, length));
        pos_ += length;
      }
    }
  }

  // The length of the well-formed UTF-8 sequence at `at` (not ASCII), 0 when it is not one.
  size_t utf8SequenceLength(size_t at) const {
    auto byte = [&](size_t i) -> unsigned {
      return at + i < text_.size() ? static_cast<unsigned char>(text_[at + i]) : 0;
    };
    const unsigned lead = byte(0);
    auto continuation = [&](size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
      return byte(i) >= low && byte(i) <= high;
    };
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
      const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
      const unsigned high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
      return continuation(1, low, high) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
      const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
      const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
      return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
  }

  bool parseEscape(std::string& out) {
    ++pos_;  // the backslash
    if (pos_ >= text_.size()) return fail("unexpected end of text inside a string");
    const char c = text_[pos_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        --pos_;
        return unexpected("after '\\' in a string");
    }
    std::optional<uint32_t> unit = hexUnit();
    if (!unit) return false;
    uint32_t codePoint = *unit;
    if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
      return fail("a low surrogate \\u escape without a high one before it");
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
      if (text_.substr(pos_, 2) != "\\u")
        return fail("a high surrogate \\u escape without a low one after it");
      pos_ += 2;
      std::optional<uint32_t> low = hexUnit();
      if (!low) return false;
      if (*low < 0xDC00 || *low > 0xDFFF)
        return fail("a high surrogate \\u escape without a low one after it");
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (*low - 0xDC00);
    }
    appendUtf8(out, codePoint);
    return true;
  }

  // The four hex digits of a \u escape.
  std::optional<uint32_t> hexUnit() {
    uint32_t unit = 0;
    for (int i = 0; i < 4; ++i, ++pos_) {
      if (pos_ >= text_.size()) {
        fail("unexpected end of text inside a \\u escape");
        return std::nullopt;
      }
      const char c = text_[pos_];
      unit <<= 4;
      if (c >= '0' && c <= '9') {
        unit |= static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        unit |= static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        unit |= static_cast<uint32_t>(c - 'A' + 10);
      } else {
        unexpected("where a hex digit of a \\u escape was expected");
        return std::nullopt;
      }
    }
    return unit;
  }

  bool parseNumber(Json& out) {
    const size_t start = pos_;
    auto digits = [&] {
      const size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ - from;
    };
    if (text_[pos_] == '-') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '0') {
      ++pos_;
    } else if (digits() == 0) {
      return unexpected("where a digit was expected");
    }
    bool integral = true;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      integral = false;
      if (digits() == 0) return unexpected("where a digit was expected");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      integral = false;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (digits() == 0) return unexpected("where a digit was expected");
    }
    const std::string_view token = text_.substr(start, pos_ - start);
    const char* first = token.data();
    const char* last = token.data() + token.size();
    if (integral) {
      if (token.front() == '-') {
        int64_t signedValue = 0;
        if (std::from_chars(first, last, signedValue).ec == std::errc()) {
          out = signedValue;
          return true;
        }
      } else {
        uint64_t unsignedValue = 0;
        if (std::from_chars(first, last, unsignedValue).ec == std::errc()) {
          out = unsignedValue;
          return true;
        }
      }
    }
    double number = 0;
    const auto [end, ec] = std::from_chars(first, last, number);
    if (ec == std::errc() && end == last) {
      out = number;
      return true;
    }
    const bool negative = token.front() == '-';
    if (!tooLargeForDouble(token)) {
      out = negative ? -0.0 : 0.0;  // smaller than the smallest double
      return true;
    }
    if (!options_.keepOverflowingNumbers) {
      pos_ = start;
      return fail("number too large for a double: " + std::string(token));
    }
    out = negative ? -std::numeric_limits<double>::infinity()
                   : std::numeric_limits<double>::infinity();
    return true;
  }

  // Whether a number that a double cannot hold is too large (rather than too small), from its
  // decimal exponent: the power of ten of its first non-zero digit.
  static bool tooLargeForDouble(std::string_view token) {
    if (token.front() == '-') token.remove_prefix(1);
    const size_t e = token.find_first_of("eE");
    const std::string_view mantissa = token.substr(0, e);
    int64_t exponent = 0;
    if (e != std::string_view::npos) {
      std::string_view digits = token.substr(e + 1);
      const bool negative = !digits.empty() && digits.front() == '-';
      if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
      for (const char d : digits) exponent = std::min<int64_t>(exponent * 10 + (d - '0'), 1 << 30);
      if (negative) exponent = -exponent;
    }
    const size_t dot = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, dot);
    if (whole != "0") return static_cast<int64_t>(whole.size()) - 1 + exponent >= 0;
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : mantissa.substr(dot + 1);
    const size_t firstDigit = fraction.find_first_not_of('0');
    if (firstDigit == std::string_view::npos) return false;
    return -static_cast<int64_t>(firstDigit) - 1 + exponent >= 0;
  }

  void skipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  // An error about the character at the current position.
  bool unexpected(std::string_view where) {
    if (pos_ >= text_.size()) return fail("unexpected end of text " + std::string(where));
    const auto b = static_cast<unsigned char>(text_[pos_]);
    if (b == 0) return fail("NUL byte");
    char name[16];
    if (b >= 0x20 && b < 0x7F) {
      std::snprintf(name, sizeof name, "'%c'", b);
    } else {
      std::snprintf(name, sizeof name, "byte 0x%02X", b);
    }
    return fail("unexpected " + std::string(name) + " " + std::string(where));
  }

  bool fail(std::string reason) {
    if (error_.empty()) {
      errorAt_ = std::min(pos_, text_.size());
      error_ = std::move(reason);
    }
    return false;
  }

  Error failure() const {
    const std::string_view before = text_.substr(0, errorAt_);
    const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
    const size_t lineStart = before.rfind('\n');
    const size_t column = errorAt_ - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return Error{"malformed JSON at line " + std::to_string(line) + ", column " +
                 std::to_string(column) + ": " + error_};
  }

  std::string_view text_;
  const ParseOptions& options_;
  const std::function<void(Json&&)>* each_;  // elements of the top-level array go here, when set
  size_t pos_ = 0;
  size_t errorAt_ = 0;
  std::string error_;
};

}  // namespace

Expected<Json> parse(std::string_view text, const ParseOptions& options) {
  return Parser(text, options).run();
}

Expected<Json> parseHandingElements(std::string_view text, const std::function<void(Json&&)>& each,
                                    const ParseOptions& options) {
  return Parser(text, options, &each).run();
}

Expected<Json> parse(const std::vector<uint8_t>& utf8Bytes, const ParseOptions& options) {
  return parse(std::string_view(reinterpret_cast<const char*>(utf8Bytes.data()), utf8Bytes.size()),
               options);
}

std::string typeName(const Json& value) {
  switch (value.type()) {
    case Json::Type::null:
      return "null";
    case Json::Type::boolean:
      return "bool";
    case Json::Type::integer:
    case Json::Type::unsignedInteger:
    case Json::Type::floating:
      return "number";
    case Json::Type::string:
      return "string";
    case Json::Type::array:
      return "array";
    case Json::Type::object:
      break;
  }
  return "object";
}

Expected<std::string> asString(const Json& value) {
  if (!value.is_string()) return Error{"expected a string, found " + typeName(value)};
  return value.get<std::string>();
}

Expected<int64_t> asInteger(const Json& value) {
  if (value.type() == Json::Type::integer) return value.get<int64_t>();
  if (value.is_number_unsigned()) {
    const auto u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return Error{"integer " + std::to_string(u) + " does not fit 64 bits"};
    return static_cast<int64_t>(u);
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 ||
        d >= 9223372036854775808.0)
      return Error{"expected an integer, found " + value.dump()};
    return static_cast<int64_t>(d);
  }
  return Error{"expected an integer, found " + typeName(value)};
}

Expected<double> asNumber(const Json& value) {
  if (!value.is_number()) return Error{"expected a number, found " + typeName(value)};
  const double d = value.get<double>();
  if (!std::isfinite(d)) return Error{"number out of range"};
  return d;
}

Expected<bool> asBoolean(const Json& value) {
  if (!value.is_boolean()) return Error{"expected a bool, found " + typeName(value)};
  return value.get<bool>();
}

Expected<Date> asDate(const Json& value) {
  if (!value.is_number())
    return Error{"expected a date as a number of seconds since 2001, found " + typeName(value)};
  Expected<double> seconds = asNumber(value);
  if (!seconds) return Error{seconds.error()};
  return Date{*seconds};
}

ObjectReader::ObjectReader(const Json& value, std::string what)
    : value_(value), what_(std::move(what)) {
  if (!value_.is_object()) {
    failed_ = true;
    error_ = what_ + ": expected an object, found " + typeName(value_);
  }
}

void ObjectReader::fail(std::string_view key, std::string reason) {
  if (failed_) return;
  failed_ = true;
  error_ = what_ + "." + std::string(key) + ": " + reason;
}

const Json* ObjectReader::lookup(std::string_view key, bool required) {
  if (failed_) return nullptr;
  const auto it = value_.find(key);
  if (it == value_.end()) {
    if (required) fail(key, "missing");
    return nullptr;
  }
  if (it->is_null()) {
    if (required) fail(key, "null where a value is required");
    return nullptr;
  }
  return &*it;
}

const Json* ObjectReader::member(std::string_view key) { return lookup(key, true); }

namespace {

template <typename T, typename Convert>
T readRequired(ObjectReader& reader, const Json* member, std::string_view key, Convert convert) {
  if (member == nullptr) return T{};
  Expected<T> value = convert(*member);
  if (!value) {
    reader.fail(key, value.error());
    return T{};
  }
  return std::move(value).value();
}

template <typename T, typename Convert>
std::optional<T> readOptional(ObjectReader& reader, const Json* member, std::string_view key,
                              Convert convert) {
  if (member == nullptr) return std::nullopt;
  Expected<T> value = convert(*member);
  if (!value) {
    reader.fail(key, value.error());
    return std::nullopt;
  }
  return std::move(value).value();
}

}  // namespace

std::string ObjectReader::string(std::string_view key) {
  return readRequired<std::string>(*this, lookup(key, true), key, asString);
}
int64_t ObjectReader::integer(std::string_view key) {
  return readRequired<int64_t>(*this, lookup(key, true), key, asInteger);
}
double ObjectReader::number(std::string_view key) {
  return readRequired<double>(*this, lookup(key, true), key, asNumber);
}
bool ObjectReader::boolean(std::string_view key) {
  return readRequired<bool>(*this, lookup(key, true), key, asBoolean);
}
Date ObjectReader::date(std::string_view key) {
  return readRequired<Date>(*this, lookup(key, true), key, asDate);
}
std::optional<std::string> ObjectReader::optionalString(std::string_view key) {
  return readOptional<std::string>(*this, lookup(key, false), key, asString);
}
std::optional<int64_t> ObjectReader::optionalInteger(std::string_view key) {
  return readOptional<int64_t>(*this, lookup(key, false), key, asInteger);
}
std::optional<double> ObjectReader::optionalNumber(std::string_view key) {
  return readOptional<double>(*this, lookup(key, false), key, asNumber);
}
std::optional<bool> ObjectReader::optionalBoolean(std::string_view key) {
  return readOptional<bool>(*this, lookup(key, false), key, asBoolean);
}
std::optional<Date> ObjectReader::optionalDate(std::string_view key) {
  return readOptional<Date>(*this, lookup(key, false), key, asDate);
}

}  // namespace platform::json
