#include "NivoraUI/Style/UIColorGradient.h"

#include "NivoraUI/Style/UIColorHex.h"

namespace nivora {

// Function-local statics: the language guarantees one thread-safe initialisation each.
const platform::ui::ColorValue& UIColorGradient::raidialOrangePrimary() {
  static const platform::ui::ColorValue color = UIColorFromHex("#F7B64D", 1);
  return color;
}

const platform::ui::ColorValue& UIColorGradient::radialOrangeSecondary() {
  static const platform::ui::ColorValue color = UIColorFromHex("#D3774D", 1);
  return color;
}

}  // namespace nivora
