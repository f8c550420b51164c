#pragma once
// URL references (RFC 3986), parsed strictly, and URL components that build one from unencoded
// parts. Values; safe to share between threads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct URLQueryItem {
  std::string name;
  std::optional<std::string> value;  // none for an item without "="

  bool operator==(const URLQueryItem&) const = default;
};

class URL {
 public:
  // An absolute URL ("widget://transits?id=a%20b") or a relative reference ("/a/b?c", "x.png").
  // None for "", for text with spaces, control characters or characters outside RFC 3986, for a
  // "%" not followed by two hexadecimal digits, for an invalid scheme (including a first path
  // segment with ":" that is not a scheme), a malformed authority, or a port above 65535.
  static std::optional<URL> parse(std::string_view text);

  // The text exactly as parsed.
  const std::string& absoluteString() const { return text_; }
  // "" for a relative reference; as written (not lower-cased).
  const std::string& scheme() const { return scheme_; }
  // Percent-decoded; none without an authority ("//"); brackets of an IP literal removed.
  std::optional<std::string> host() const;
  std::optional<int> port() const { return port_; }
  // Percent-decoded.
  std::string path() const;
  // As written, without "?"; none when there is no "?".
  const std::optional<std::string>& query() const { return query_; }
  // As written, without "#"; none when there is no "#".
  const std::optional<std::string>& fragment() const { return fragment_; }
  // The query split at "&" and at the first "=" of each part, percent-decoded ("+" stays "+").
  // Empty without a query or with an empty one.
  std::vector<URLQueryItem> queryItems() const;

  bool operator==(const URL& other) const { return text_ == other.text_; }

 private:
  URL() = default;

  std::string text_;
  std::string scheme_;
  std::optional<std::string> host_;  // raw
  std::optional<int> port_;
  std::string path_;  // raw
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// Unencoded parts of a URL; url() percent-encodes them.
class URLComponents {
 public:
  std::string scheme;               // "" for none
  std::optional<std::string> host;  // none for no authority
  std::string path;
  std::optional<std::vector<URLQueryItem>> queryItems;  // none for no query

  // The URL of these parts. Host and path keep only the characters their place allows and
  // encode the rest as %XX (UTF-8 bytes, upper case); query names and values keep only RFC 3986
  // unreserved characters and "!$'()*,;:@/?", so "&", "=", "+", "#", "%" and spaces are encoded
  // and decoding gives back every value unchanged. None when the parts cannot form a URL: an
  // invalid scheme, a host with a non-empty path that does not start with "/", a path starting
  // with "//" without a host, a relative path whose first segment holds ":", or nothing at all.
  std::optional<URL> url() const;
};

}  // namespace platform
