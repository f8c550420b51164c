// URLs arrive in stored records and pushed payloads (tap targets, picture addresses); the widgets
// build their own tap URLs from components. Checks:
// - on the input as text: a parsed URL keeps its text, holds only printable ASCII, and its scheme,
//   query, fragment, port and query items agree with that text;
// - components taken from a parsed URL, and components drawn from the input with
//   FuzzedDataProvider, build a URL whose scheme, host, path and query items are the ones given,
//   unless the parts are among those the builder documents as unable to form a URL.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/URL.h"

namespace {

using nivora::fuzz::printable;
using platform::URL;
using platform::URLComponents;
using platform::URLQueryItem;

bool isValidScheme(std::string_view scheme) {
  if (scheme.empty()) return false;
  const auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!alpha(scheme[0])) return false;
  return std::all_of(scheme.begin(), scheme.end(), [&](char c) {
    return alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
}

bool isBracketed(const std::optional<std::string>& host) {
  return host && host->size() >= 2 && host->front() == '[' && host->back() == ']';
}

// The cases in which URLComponents::url() documents that there is no URL. A bracketed host is an
// IP literal that parse() may reject.
bool mayFail(const URLComponents& c) {
  if (!c.scheme.empty() && !isValidScheme(c.scheme)) return true;
  if (c.host && !c.path.empty() && c.path.front() != '/') return true;
  if (!c.host && c.path.starts_with("//")) return true;
  if (c.scheme.empty() && !c.host &&
      c.path.substr(0, c.path.find('/')).find(':') != std::string::npos)
    return true;
  if (c.scheme.empty() && !c.host && c.path.empty() && !c.queryItems) return true;
  return isBracketed(c.host);
}

std::string describe(const URLComponents& c) {
  std::string out = "scheme " + printable(c.scheme) + ", host " +
                    (c.host ? printable(*c.host) : "none") + ", path " + printable(c.path) +
                    ", query ";
  if (!c.queryItems) return out + "none";
  for (const URLQueryItem& item : *c.queryItems)
    out += "[" + printable(item.name) + (item.value ? "=" + printable(*item.value) : "") + "]";
  return out;
}

void checkBuilds(const URLComponents& components) {
  const std::optional<URL> url = components.url();
  if (!url) {
    FUZZ_CHECK(mayFail(components), "no URL for " + describe(components));
    return;
  }
  const auto what = [&] { return describe(components) + " built " + url->absoluteString(); };
  FUZZ_CHECK(url->scheme() == components.scheme, "scheme differs: " + what());
  std::optional<std::string> host = components.host;
  if (isBracketed(host)) host = host->substr(1, host->size() - 2);
  FUZZ_CHECK(url->host() == host, "host differs: " + what());
  FUZZ_CHECK(url->path() == components.path, "path differs: " + what());
  FUZZ_CHECK(url->query().has_value() == components.queryItems.has_value(),
             "query differs: " + what());
  if (components.queryItems) {
    // A single nameless item without a value and no items at all are both written as "?".
    const std::vector<URLQueryItem> single{{"", std::nullopt}};
    const bool emptyQuery = components.queryItems->empty() || *components.queryItems == single;
    FUZZ_CHECK(emptyQuery ? url->queryItems().empty() : url->queryItems() == *components.queryItems,
               "query items differ: " + what());
  }
  FUZZ_CHECK(!url->fragment(), "fragment from nowhere: " + what());
}

void checkParsedText(std::string_view text) {
  const std::optional<URL> url = URL::parse(text);
  if (!url) return;
  const auto what = [&] { return "URL " + printable(text); };
  FUZZ_CHECK(url->absoluteString() == text, "text changed: " + what());
  FUZZ_CHECK(std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; }),
             "accepted a byte outside printable ASCII: " + what());
  std::string_view rest = text;
  if (!url->scheme().empty()) {
    FUZZ_CHECK(isValidScheme(url->scheme()) && rest.starts_with(url->scheme() + ":"),
               "scheme disagrees with the text: " + what());
    rest.remove_prefix(url->scheme().size() + 1);
  }
  if (url->fragment()) {
    FUZZ_CHECK(rest.ends_with("#" + *url->fragment()), "fragment disagrees: " + what());
    rest.remove_suffix(url->fragment()->size() + 1);
  }
  if (url->query()) {
    FUZZ_CHECK(rest.ends_with("?" + *url->query()), "query disagrees: " + what());
    rest.remove_suffix(url->query()->size() + 1);
    const size_t items =
        url->query()->empty() ? 0 : std::count(url->query()->begin(), url->query()->end(), '&') + 1;
    FUZZ_CHECK(url->queryItems().size() == items, "query items miscounted: " + what());
  }
  FUZZ_CHECK(url->host().has_value() == rest.starts_with("//"), "authority disagrees: " + what());
  FUZZ_CHECK(!url->port() || (url->host() && *url->port() >= 0 && *url->port() <= 65535),
             "port out of range: " + what());

  if (url->host()) {
    std::string_view authority = rest.substr(2);
    authority = authority.substr(0, authority.find('/'));
    if (const size_t at = authority.find('@'); at != std::string_view::npos)
      authority.remove_prefix(at + 1);
    if (authority.starts_with("[")) return;  // an IP literal: host() drops its brackets
  }
  URLComponents components;
  components.scheme = url->scheme();
  components.host = url->host();
  components.path = url->path();
  if (url->query()) components.queryItems = url->queryItems();
  checkBuilds(components);
}

URLComponents consumeComponents(FuzzedDataProvider& provider) {
  URLComponents components;
  components.scheme = provider.ConsumeRandomLengthString(16);
  if (provider.ConsumeBool()) components.host = provider.ConsumeRandomLengthString(64);
  components.path = provider.ConsumeRandomLengthString(128);
  if (provider.ConsumeBool()) {
    components.queryItems.emplace(provider.ConsumeIntegralInRange<size_t>(0, 5));
    for (URLQueryItem& item : *components.queryItems) {
      item.name = provider.ConsumeRandomLengthString(32);
      if (provider.ConsumeBool()) item.value = provider.ConsumeRandomLengthString(32);
    }
  }
  return components;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  checkParsedText(std::string_view(reinterpret_cast<const char*>(data), size));
  FuzzedDataProvider provider(data, size);
  checkBuilds(consumeComponents(provider));
  return 0;
}
