#pragma once
// The custom typefaces of the toolkit, handed out by role as toolkit fonts (FontFace names
// them).

#include "NivoraUI/Style/FontFace.h"
#include "platform/uikit/UIFont.h"

namespace nivora {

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
