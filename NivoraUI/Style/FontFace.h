#pragma once
// The module's typefaces by name. The faces are font files packaged with every deliverable that
// draws text with them; there is no fallback face. Declarative views ask for a face by name and
// size directly; toolkit views and the typography styles go through FontsService.

#include <string_view>

namespace nivora {

// Face names of the packaged fonts.
struct FontFace {
  static constexpr std::string_view recoletaBold = "Recoleta-Bold";  // header / display
  static constexpr std::string_view roobertRegular = "Roobert-Regular";
  static constexpr std::string_view roobertMedium = "Roobert-Medium";
  static constexpr std::string_view roobertSemiBold = "Roobert-SemiBold";  // the most used face
  static constexpr std::string_view roobertBold = "Roobert-Bold";
};

}  // namespace nivora
