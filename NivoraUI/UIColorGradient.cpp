#include "NivoraUI/UIColorGradient.h"

#include "NivoraUI/UIColorHex.h"

namespace nivora {

// Function-local statics: the language guarantees one thread-safe initialisation each.
const platform::UIColor& UIColorGradient::raidialOrangePrimary() {
  static const platform::UIColor color = UIColorFromHex("#F7B64D", 1);
  return color;
}

const platform::UIColor& UIColorGradient::radialOrangeSecondary() {
  static const platform::UIColor color = UIColorFromHex("#D3774D", 1);
  return color;
}

}  // namespace nivora
