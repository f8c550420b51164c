#include "platform/foundation/URL.h"

namespace platform {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) {
  return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
  return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// True when every character is unreserved, a sub-delimiter, one of `extra`, or a well-formed
// percent escape.
bool isValidComponent(std::string_view text, std::string_view extra) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      i += 2;
    } else if (!isUnreserved(c) && !isSubDelim(c) && extra.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool isValidScheme(std::string_view scheme) {
  if (scheme.empty() || !isAlpha(scheme.front())) return false;
  for (char c : scheme) {
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// Precondition: escapes are well-formed (checked by parse).
std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Keeps unreserved characters and `allowed`; every other byte becomes %XX.
std::string percentEncode(std::string_view text, std::string_view allowed) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (isUnreserved(c) || allowed.find(c) != std::string_view::npos) {
      out += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

constexpr std::string_view kPathExtra = ":@/";    // pchar beyond unreserved and sub-delims, "/"
constexpr std::string_view kQueryExtra = ":@/?";  // query and fragment
constexpr std::string_view kUserInfoExtra = ":";
constexpr std::string_view kSubDelims = "!$&'()*+,;=";
constexpr std::string_view kPathAllowed = "!$&'()*+,;=:@/";
constexpr std::string_view kQueryItemAllowed = "!$'()*,;:@/?";

bool isValidIPLiteral(std::string_view inside) {
  if (inside.empty()) return false;
  if (inside.front() == 'v' || inside.front() == 'V') {  // IPvFuture
    return isValidComponent(inside, ":") && inside.find('%') == std::string_view::npos;
  }
  for (char c : inside) {
    if (!isHex(c) && c != ':' && c != '.') return false;
  }
  return inside.find(':') != std::string_view::npos;
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) return std::nullopt;
  }
  URL url;
  url.text_ = std::string(text);
  std::string_view rest = text;

  const size_t colon = rest.find(':');
  const size_t delimiter = rest.find_first_of("/?#");
  if (colon != std::string_view::npos &&
      (delimiter == std::string_view::npos || colon < delimiter)) {
    // Either a scheme, or a relative path whose first segment holds ":", which RFC 3986 forbids.
    if (!isValidScheme(rest.substr(0, colon))) return std::nullopt;
    url.scheme_ = std::string(rest.substr(0, colon));
    rest.remove_prefix(colon + 1);
  }

  if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
    const std::string_view fragment = rest.substr(hash + 1);
    if (!isValidComponent(fragment, kQueryExtra)) return std::nullopt;
    url.fragment_ = std::string(fragment);
    rest = rest.substr(0, hash);
  }
  if (const size_t question = rest.find('?'); question != std::string_view::npos) {
    const std::string_view query = rest.substr(question + 1);
    if (!isValidComponent(query, kQueryExtra)) return std::nullopt;
    url.query_ = std::string(query);
    rest = rest.substr(0, question);
  }

  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (const size_t at = authority.find('@'); at != std::string_view::npos) {
      if (!isValidComponent(authority.substr(0, at), kUserInfoExtra)) return std::nullopt;
      authority.remove_prefix(at + 1);
    }
    std::string_view portText;
    bool hasPort = false;
    if (!authority.empty() && authority.front() == '[') {
      const size_t close = authority.find(']');
      if (close == std::string_view::npos || !isValidIPLiteral(authority.substr(1, close - 1))) {
        return std::nullopt;
      }
      url.host_ = std::string(authority.substr(1, close - 1));
      const std::string_view after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after.front() != ':') return std::nullopt;
        hasPort = true;
        portText = after.substr(1);
      }
    } else {
      const size_t portColon = authority.find(':');
      const std::string_view host = authority.substr(0, portColon);
      if (!isValidComponent(host, "")) return std::nullopt;
      url.host_ = std::string(host);
      if (portColon != std::string_view::npos) {
        hasPort = true;
        portText = authority.substr(portColon + 1);
      }
    }
    if (hasPort && !portText.empty()) {
      int port = 0;
      for (char c : portText) {
        if (!isDigit(c)) return std::nullopt;
        port = port * 10 + (c - '0');
        if (port > 65535) return std::nullopt;
      }
      url.port_ = port;
    }
  }
  if (!isValidComponent(rest, kPathExtra)) return std::nullopt;
  url.path_ = std::string(rest);
  return url;
}

std::optional<std::string> URL::host() const {
  if (!host_) return std::nullopt;
  return percentDecode(*host_);
}

std::string URL::path() const { return percentDecode(path_); }

std::vector<URLQueryItem> URL::queryItems() const {
  std::vector<URLQueryItem> items;
  if (!query_ || query_->empty()) return items;
  std::string_view rest = *query_;
  while (true) {
    const size_t amp = rest.find('&');
    const std::string_view part = rest.substr(0, amp);
    const size_t equals = part.find('=');
    URLQueryItem item{percentDecode(part.substr(0, equals)), std::nullopt};
    if (equals != std::string_view::npos) item.value = percentDecode(part.substr(equals + 1));
    items.push_back(std::move(item));
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return items;
}

std::optional<URL> URLComponents::url() const {
  std::string text;
  if (!scheme.empty()) {
    if (!isValidScheme(scheme)) return std::nullopt;
    text += scheme;
    text += ':';
  }
  if (host) {
    if (!path.empty() && path.front() != '/') return std::nullopt;
    text += "//";
    // An IP literal keeps its brackets; parse checks it.
    const bool ipLiteral = host->size() >= 2 && host->front() == '[' && host->back() == ']';
    text += ipLiteral ? *host : percentEncode(*host, kSubDelims);
  } else {
    if (path.substr(0, 2) == "//") return std::nullopt;
    if (scheme.empty() && path.substr(0, path.find('/')).find(':') != std::string::npos) {
      return std::nullopt;
    }
  }
  text += percentEncode(path, kPathAllowed);
  if (queryItems) {
    text += '?';
    bool first = true;
    for (const URLQueryItem& item : *queryItems) {
      if (!first) text += '&';
      first = false;
      text += percentEncode(item.name, kQueryItemAllowed);
      if (item.value) {
        text += '=';
        text += percentEncode(*item.value, kQueryItemAllowed);
      }
    }
  }
  return URL::parse(text);
}

}  // namespace platform
