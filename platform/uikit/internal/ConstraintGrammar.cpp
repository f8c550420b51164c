#include "platform/uikit/internal/ConstraintGrammar.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <utility>

#include "platform/foundation/Json.h"

namespace platform::uikit_internal {
namespace {

bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

constexpr std::pair<std::string_view, NSLayoutAttribute> kAttributes[] = {
    {"top", NSLayoutAttribute::top},         {"bottom", NSLayoutAttribute::bottom},
    {"leading", NSLayoutAttribute::leading}, {"trailing", NSLayoutAttribute::trailing},
    {"left", NSLayoutAttribute::left},       {"right", NSLayoutAttribute::right},
    {"centerX", NSLayoutAttribute::centerX}, {"centerY", NSLayoutAttribute::centerY},
    {"width", NSLayoutAttribute::width},     {"height", NSLayoutAttribute::height},
};

// The small grammar of constraint texts, read left to right with one character of look-ahead.
class ConstraintParser {
 public:
  explicit ConstraintParser(std::string_view text) : text_(text) {}

  Expected<ConstraintText> parse() {
    ConstraintText c;
    skipSpace();
    Expected<ConstraintSide> first = side();
    if (!first) return Error{first.error()};
    c.first = std::move(*first);
    skipSpace();
    if (take("==")) {
      c.relation = NSLayoutRelation::equal;
    } else if (take(">=")) {
      c.relation = NSLayoutRelation::greaterThanOrEqual;
    } else if (take("<=")) {
      c.relation = NSLayoutRelation::lessThanOrEqual;
    } else {
      return Error{"expected ==, >= or <= " + here()};
    }
    skipSpace();
    if (startsNumber()) {
      Expected<double> constant = number("a constant");
      if (!constant) return Error{constant.error()};
      c.constant = *constant;
    } else {
      Expected<ConstraintSide> second = side();
      if (!second) return Error{second.error()};
      c.second = std::move(*second);
      skipSpace();
      if (take("*")) {
        skipSpace();
        Expected<double> multiplier = number("a multiplier after *");
        if (!multiplier) return Error{multiplier.error()};
        c.multiplier = *multiplier;
        skipSpace();
      }
      if (peek() == '+' || peek() == '-') {
        const double sign = peek() == '-' ? -1 : 1;
        ++at_;
        skipSpace();
        Expected<double> constant = number("a constant after + or -");
        if (!constant) return Error{constant.error()};
        c.constant = sign * *constant;
      }
    }
    skipSpace();
    if (take("@")) {
      skipSpace();
      Expected<double> priority = number("a priority after @");
      if (!priority) return Error{priority.error()};
      if (*priority < 1 || *priority > LayoutPriority::required) {
        return Error{"the priority must be from 1 to 1000, found " + numberText(*priority)};
      }
      c.priority = *priority;
    }
    skipSpace();
    if (at_ < text_.size()) return Error{"unexpected " + here()};
    return c;
  }

 private:
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void skipSpace() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool take(std::string_view token) {
    if (text_.substr(at_, token.size()) != token) return false;
    at_ += token.size();
    return true;
  }
  // Where the reader stands, for messages: `at "…"` or `at the end`.
  std::string here() const {
    if (at_ >= text_.size()) return "at the end";
    return "at " + inQuotes(text_.substr(at_, 12));
  }
  std::string identifier() {
    const size_t start = at_;
    if (!isIdentifierStart(peek())) return {};
    while (at_ < text_.size() && isIdentifierChar(text_[at_])) ++at_;
    return std::string(text_.substr(start, at_ - start));
  }
  bool startsNumber() const {
    const char c = peek();
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
  }

  // item.attribute, item.safeArea.attribute
  Expected<ConstraintSide> side() {
    ConstraintSide s;
    s.item = identifier();
    if (s.item.empty()) return Error{"expected a view id " + here()};
    if (!take(".")) return Error{"expected . and an attribute after " + inQuotes(s.item)};
    std::string name = identifier();
    if (name == "safeArea" && peek() == '.') {
      s.safeArea = true;
      ++at_;
      name = identifier();
    }
    for (const auto& [attributeName, attribute] : kAttributes) {
      if (attributeName == name) s.attribute = attribute;
    }
    if (s.attribute == NSLayoutAttribute::notAnAttribute) {
      return Error{(name.empty() ? "expected an attribute " + here()
                                 : "unknown attribute " + inQuotes(name)) +
                   " (top, bottom, leading, trailing, left, right, centerX, centerY, width, "
                   "height)"};
    }
    return s;
  }

  // -?(digits[.digits]|.digits), within the length limit.
  Expected<double> number(std::string_view what) {
    const size_t start = at_;
    if (peek() == '-') ++at_;
    size_t digits = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) ++at_, ++digits;
    if (peek() == '.') {
      ++at_;
      while (std::isdigit(static_cast<unsigned char>(peek()))) ++at_, ++digits;
    }
    if (digits == 0) {
      at_ = start;
      return Error{"expected " + std::string(what) + " " + here()};
    }
    double value = 0;
    const char* begin = text_.data() + start;
    const char* end = text_.data() + at_;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value) ||
        std::abs(value) > kMaxLength) {
      return Error{"the number " + inQuotes(text_.substr(start, at_ - start)) +
                   " is out of range (at most " + numberText(kMaxLength) + ")"};
    }
    return value;
  }

  std::string_view text_;
  size_t at_ = 0;
};

enum class AttributeClass { x, y, size };

AttributeClass classOf(NSLayoutAttribute a) {
  switch (a) {
    case NSLayoutAttribute::top:
    case NSLayoutAttribute::bottom:
    case NSLayoutAttribute::centerY:
    case NSLayoutAttribute::firstBaseline:
    case NSLayoutAttribute::lastBaseline:
      return AttributeClass::y;
    case NSLayoutAttribute::width:
    case NSLayoutAttribute::height:
      return AttributeClass::size;
    default:
      return AttributeClass::x;
  }
}

bool isDirectional(NSLayoutAttribute a) {
  return a == NSLayoutAttribute::leading || a == NSLayoutAttribute::trailing;
}
bool isAbsolute(NSLayoutAttribute a) {
  return a == NSLayoutAttribute::left || a == NSLayoutAttribute::right;
}

// Checks what the anchors' types check in code: the two attributes may be related.
Status checkAttributes(const ConstraintText& c) {
  const NSLayoutAttribute a = c.first.attribute;
  const AttributeClass ca = classOf(a);
  if (!c.second) {
    if (ca != AttributeClass::size) {
      return Error{std::string("only width and height can be set to a constant, not ") +
                   attributeName(a)};
    }
    return Status::success();
  }
  const NSLayoutAttribute b = c.second->attribute;
  const AttributeClass cb = classOf(b);
  if ((ca == AttributeClass::size) != (cb == AttributeClass::size)) {
    return Error{std::string("cannot relate a ") +
                 (ca == AttributeClass::size ? "size" : "position") + " (" + attributeName(a) +
                 ") to a " + (cb == AttributeClass::size ? "size" : "position") + " (" +
                 attributeName(b) + ")"};
  }
  if (ca != cb && ca != AttributeClass::size) {
    auto axis = [](AttributeClass c) { return c == AttributeClass::x ? "an x-axis" : "a y-axis"; };
    return Error{std::string("cannot relate ") + axis(ca) + " attribute (" + attributeName(a) +
                 ") to " + axis(cb) + " attribute (" + attributeName(b) + ")"};
  }
  if ((isDirectional(a) && isAbsolute(b)) || (isAbsolute(a) && isDirectional(b))) {
    return Error{std::string("cannot relate ") + attributeName(a) + " to " + attributeName(b) +
                 " (leading and trailing follow the writing direction, left and right do not)"};
  }
  if (ca != AttributeClass::size && c.multiplier == 0) {
    return Error{std::string("a multiplier of 0 leaves the position ") + attributeName(a) +
                 " undefined"};
  }
  return Status::success();
}

}  // namespace

bool isIdentifier(std::string_view s) {
  return !s.empty() && isIdentifierStart(s[0]) && std::all_of(s.begin(), s.end(), isIdentifierChar);
}

std::string inQuotes(std::string_view text) { return json::Json(std::string(text)).dump(); }

std::string numberText(double value) {
  std::ostringstream out;
  out << std::setprecision(10) << value;
  return out.str();
}

Expected<ConstraintText> parseConstraint(std::string_view text) {
  Expected<ConstraintText> parsed = ConstraintParser(text).parse();
  if (!parsed) return Error{parsed.error()};
  if (Status checked = checkAttributes(*parsed); !checked) return Error{checked.error()};
  return parsed;
}

}  // namespace platform::uikit_internal
