#include "platform/foundation/URL.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(URLTest, ParsesReferences) {
  struct Case {
    const char* text;
    const char* scheme;
    std::optional<std::string> host;
    std::optional<int> port;
    const char* path;
    std::optional<std::string> query;
  };
  const Case cases[] = {
      {"widget://transits?id=mars-retro-2025", "widget", "transits", {}, "", "id=mars-retro-2025"},
      {"widget://calendar", "widget", "calendar", {}, "", {}},
      {"https://user:pw@example.com:8080/a%20b/c?x=1&y=%26#frag", "https", "example.com", 8080,
       "/a b/c", "x=1&y=%26"},
      {"http://[::1]:80/", "http", "::1", 80, "/", {}},
      {"http://example.com:/", "http", "example.com", {}, "/", {}},
      {"file:///tmp/a.png", "file", "", {}, "/tmp/a.png", {}},
      {"mailto:someone@example.com", "mailto", {}, {}, "someone@example.com", {}},
      {"urn:a:b", "urn", {}, {}, "a:b", {}},
      {"/relative/path?q", "", {}, {}, "/relative/path", "q"},
      {"x.png", "", {}, {}, "x.png", {}},
      {"./a:b", "", {}, {}, "./a:b", {}},
      {"//cdn.example.com/p", "", "cdn.example.com", {}, "/p", {}},
      {"widget://x?", "widget", "x", {}, "", ""},
      {"HTTP://EXAMPLE.COM/%7Euser", "HTTP", "EXAMPLE.COM", {}, "/~user", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto url = URL::parse(c.text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), c.text);
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->query(), c.query);
  }
}

TEST(URLTest, RejectsMalformedText) {
  const char* const cases[] = {
      "",
      "a b",
      "http://exa mple.com/",
      "http://example.com/\t",
      "http://example.com/\x7f",
      "http://example.com/caf\xc3\xa9",
      "http://example.com/<tag>",
      "http://example.com/a\"b",
      "http://example.com/a\\b",
      "http://example.com/{x}|",
      "%zz",
      "http://example.com/%2",
      "http://example.com/?q=%G1",
      "http://example.com/#a#b",
      "1http://example.com",
      ":nothing",
      "ht tp://x",
      "a_b://x",
      "http://example.com:99999/",
      "http://example.com:8a/",
      "http://[::1/",
      "http://[zz]/",
      "http://[::1]x/",
      "http://a@b@c/",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(URL::parse(text));
  }
}

TEST(URLTest, QueryItemsAreSplitAndDecoded) {
  struct Case {
    const char* text;
    std::vector<URLQueryItem> expected;
  };
  const Case cases[] = {
      {"widget://x?id=mars%20retro", {{"id", "mars retro"}}},
      {"widget://x?a=1+2&b&c=&=v", {{"a", "1+2"}, {"b", {}}, {"c", ""}, {"", "v"}}},
      {"widget://x?a=b=c", {{"a", "b=c"}}},
      {"widget://x?a%26b=c%3Dd%25", {{"a&b", "c=d%"}}},
      {"widget://x?a&&b", {{"a", {}}, {"", {}}, {"b", {}}}},
      {"widget://x?q=%C3%BC#frag=1", {{"q", "\xc3\xbc"}}},
      {"widget://x?", {}},
      {"widget://x", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto url = URL::parse(c.text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->queryItems(), c.expected);
  }
}

TEST(URLComponentsTest, BuildsPercentEncodedURLs) {
  struct Case {
    const char* scheme;
    std::optional<std::string> host;
    const char* path;
    std::optional<std::vector<URLQueryItem>> items;
    const char* expected;  // nullptr: none
  };
  const Case cases[] = {
      {"widget", "transits", "", {{{"id", "mars retro"}}}, "widget://transits?id=mars%20retro"},
      {"widget", "transits", "", {{{"id", ""}}}, "widget://transits?id="},
      {"widget",
       "transits",
       "",
       {{{"id", "mars-retro-2025"}}},
       "widget://transits?id=mars-retro-2025"},
      {"widget", "transits", "", {{{"id", "a b&c"}}}, "widget://transits?id=a%20b%26c"},
      {"widget", "x", "", {{{"v", "1+1=2#%"}}}, "widget://x?v=1%2B1%3D2%23%25"},
      {"widget", "x", "", {{{"v", "\xc3\xbc"}}}, "widget://x?v=%C3%BC"},
      {"widget", "x", "", {{{"v", "a/b?c:d@e!$'()*,;~._-"}}}, "widget://x?v=a/b?c:d@e!$'()*,;~._-"},
      {"widget", "x", "", {{{"event id", "1"}, {"flag", {}}}}, "widget://x?event%20id=1&flag"},
      {"widget",
       "live-activity",
       "",
       {{{"event_id", "e1"},
         {"event_type", "full_moon"},
         {"event_date", "1700000000"},
         {"placement", "lock_screen"}}},
       "widget://live-activity?event_id=e1&event_type=full_moon&event_date=1700000000&"
       "placement=lock_screen"},
      {"widget", "calendar", "", {}, "widget://calendar"},
      {"widget", "calendar", "", std::vector<URLQueryItem>{}, "widget://calendar?"},
      {"https", "example.com", "/a b/c%d?e#f", {}, "https://example.com/a%20b/c%25d%3Fe%23f"},
      {"https", "exa mple", "", {}, "https://exa%20mple"},
      {"http", "[::1]", "/", {}, "http://[::1]/"},
      {"", {}, "/relative", {{{"q", "1"}}}, "/relative?q=1"},
      {"mailto", {}, "a@b.example", {}, "mailto:a@b.example"},
      {"widget", "x", "relative", {}, nullptr},  // a path after a host must start with "/"
      {"1widget", "x", "", {}, nullptr},
      {"wid get", "x", "", {}, nullptr},
      {"", {}, "//x", {}, nullptr},
      {"", {}, "a:b", {}, nullptr},
      {"", {}, "", {}, nullptr},
      {"http", "[zz]", "", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected ? c.expected : "none");
    URLComponents components;
    components.scheme = c.scheme;
    components.host = c.host;
    components.path = c.path;
    components.queryItems = c.items;
    const auto url = components.url();
    EXPECT_EQ(url ? url->absoluteString() : "none", c.expected ? c.expected : "none");
    if (url) {  // decoding gives back every part unchanged
      EXPECT_EQ(url->path(), c.path);
      if (c.items) {
        EXPECT_EQ(url->queryItems(), *c.items);
      }
    }
  }
}

}  // namespace
}  // namespace platform
