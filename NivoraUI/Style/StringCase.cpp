#include "NivoraUI/Style/StringCase.h"

#include <vector>

#include "platform/foundation/TextCase.h"

namespace nivora {

std::string uppercasedFirst(std::string_view text) {
  const auto [first, rest] = platform::splitFirstGraphemeCluster(text);
  if (first.empty()) return {};
  // The rest comes from lower-casing the whole text, not just the tail, so that context-dependent
  // mappings (a Greek final sigma) see the whole word.
  return platform::uppercased(first) +
         platform::splitFirstGraphemeCluster(platform::lowercased(text)).second;
}

std::string everyWordUpperCase(std::string_view text) {
  // Split at every character that is exactly one space; a space carrying a combining mark is
  // a character of its own, not a separator.
  std::vector<std::string> words(1);
  for (auto& character : platform::graphemeClusters(text)) {
    if (character == " ") {
      words.emplace_back();
    } else {
      words.back() += character;
    }
  }

  std::string result;
  for (const auto& word : words) {
    result += ' ';
    result += platform::graphemeClusterCount(word, 3) > 2 ? uppercasedFirst(word)
                                                          : platform::lowercased(word);
  }
  // Drop the space put before the first word.
  if (!result.empty()) result.erase(0, 1);
  return result;
}

}  // namespace nivora
