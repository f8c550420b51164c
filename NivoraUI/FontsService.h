#pragma once
// The custom typefaces of the toolkit, handed out by role.
//
// The faces are font files packaged with every deliverable that draws text with them; there is
// no fallback face. Declarative views ask for a face by name (FontFace) and size directly;
// toolkit views and the typography styles go through FontsService.

#include <string_view>

#include "platform/uikit/UIFont.h"

namespace nivora {

// Face names of the packaged fonts.
struct FontFace {
  static constexpr std::string_view recoletaBold = "Recoleta-Bold";  // header / display
  static constexpr std::string_view roobertRegular = "Roobert-Regular";
  static constexpr std::string_view roobertMedium = "Roobert-Medium";
  static constexpr std::string_view roobertSemiBold = "Roobert-SemiBold";  // the most used face
  static constexpr std::string_view roobertBold = "Roobert-Bold";
};

// One shared, stateless instance, created on first use (once, even from several threads). Each
// operation gives its face at exactly the size asked for, in points, and may be called from any
// thread.
class FontsService {
 public:
  static FontsService& instance();

  FontsService(const FontsService&) = delete;
  FontsService& operator=(const FontsService&) = delete;

  platform::UIFont headerFont(double size) const;
  platform::UIFont roobertRegularFont(double size) const;
  platform::UIFont roobertMediumFont(double size) const;
  platform::UIFont roobertSemiBoldFont(double size) const;
  platform::UIFont roobertBoldFont(double size) const;

 private:
  FontsService() = default;
};

}  // namespace nivora
