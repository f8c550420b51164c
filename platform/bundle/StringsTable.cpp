#include "platform/bundle/StringsTable.h"

#include <cstdint>

#include "platform/foundation/Utf8.h"

namespace platform {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  Expected<StringsTable> run(std::map<std::string, std::string, std::less<>>& entries) {
    while (true) {
      if (!skipTrivia()) return fault("unterminated comment");
      if (atEnd()) break;
      auto key = token();
      if (!key) return fault(tokenError_.empty() ? "expected a key" : tokenError_);
      if (!skipTrivia()) return fault("unterminated comment");
      if (peek() == ';') {
        ++pos_;
        entries[*key] = *key;
        continue;
      }
      if (peek() != '=') return fault("expected '=' after key");
      ++pos_;
      if (!skipTrivia()) return fault("unterminated comment");
      auto value = token();
      if (!value) return fault(tokenError_.empty() ? "expected a value" : tokenError_);
      if (!skipTrivia()) return fault("unterminated comment");
      if (peek() != ';') return fault("expected ';' after value");
      ++pos_;
      entries[*key] = std::move(*value);
    }
    return StringsTable();
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }

  Error fault(const std::string& what) const {
    size_t line = 1;
    for (size_t i = 0; i < pos_ && i < text_.size(); ++i)
      if (text_[i] == '\n') ++line;
    return Error{"malformed string table, line " + std::to_string(line) + ": " + what};
  }

  // Skips white space and comments; false on an unterminated block comment.
  bool skipTrivia() {
    while (!atEnd()) {
      const char c = peek();
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (text_.substr(pos_, 2) == "/*") {
        const size_t end = text_.find("*/", pos_ + 2);
        if (end == std::string_view::npos) return false;
        pos_ = end + 2;
      } else if (text_.substr(pos_, 2) == "//") {
        const size_t end = text_.find('\n', pos_);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
      } else {
        break;
      }
    }
    return true;
  }

  static bool bareChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '$' || c == ':' || c == '/' || c == '-';
  }

  static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads four hex digits at pos_; none when they are not there.
  std::optional<uint32_t> hex4() {
    if (pos_ + 4 > text_.size()) return std::nullopt;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const int h = hexValue(text_[pos_ + k]);
      if (h < 0) return std::nullopt;
      v = v * 16 + static_cast<uint32_t>(h);
    }
    pos_ += 4;
    return v;
  }

  std::optional<std::string> token() {
    tokenError_.clear();
    if (peek() != '"') {
      const size_t start = pos_;
      while (!atEnd() && bareChar(peek())) ++pos_;
      if (pos_ == start) return std::nullopt;
      return std::string(text_.substr(start, pos_ - start));
    }
    ++pos_;
    std::string out;
    while (true) {
      if (atEnd()) {
        tokenError_ = "unterminated string";
        return std::nullopt;
      }
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (atEnd()) {
        tokenError_ = "unterminated string";
        return std::nullopt;
      }
      const char e = text_[pos_++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'a':
          out += '\a';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'v':
          out += '\v';
          break;
        case 'U':
        case 'u': {
          auto high = hex4();
          if (!high) {
            tokenError_ = "bad \\U escape";
            return std::nullopt;
          }
          uint32_t cp = *high;
          if (cp >= 0xD800 && cp <= 0xDBFF && text_.substr(pos_, 2).size() == 2 &&
              text_[pos_] == '\\' && (text_[pos_ + 1] == 'U' || text_[pos_ + 1] == 'u')) {
            const size_t save = pos_;
            pos_ += 2;
            auto low = hex4();
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
            } else {
              pos_ = save;
            }
          }
          appendUtf8(out, cp);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            uint32_t v = static_cast<uint32_t>(e - '0');
            for (int k = 0; k < 2 && !atEnd() && peek() >= '0' && peek() <= '7'; ++k)
              v = v * 8 + static_cast<uint32_t>(text_[pos_++] - '0');
            appendUtf8(out, v);
          } else {
            out += e;  // \" \\ \' and any other character stand for themselves
          }
      }
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  std::string tokenError_;
};

}  // namespace

Expected<StringsTable> StringsTable::parse(std::string_view fileBytes) {
  std::string converted;
  std::string_view text = fileBytes;
  if (text.size() >= 2 && static_cast<uint8_t>(text[0]) == 0xFF &&
      static_cast<uint8_t>(text[1]) == 0xFE) {
    auto utf8 = utf16ToUtf8(text.substr(2), false);
    if (!utf8) return Error{"malformed string table: odd-length UTF-16"};
    converted = std::move(*utf8);
    text = converted;
  } else if (text.size() >= 2 && static_cast<uint8_t>(text[0]) == 0xFE &&
             static_cast<uint8_t>(text[1]) == 0xFF) {
    auto utf8 = utf16ToUtf8(text.substr(2), true);
    if (!utf8) return Error{"malformed string table: odd-length UTF-16"};
    converted = std::move(*utf8);
    text = converted;
  } else {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (!isValidUtf8(text)) return Error{"malformed string table: not UTF-8 text"};
  }
  StringsTable table;
  Parser parser(text);
  Expected<StringsTable> result = parser.run(table.entries_);
  if (!result) return result;
  return table;
}

std::optional<std::string> StringsTable::lookup(std::string_view key) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

}  // namespace platform
