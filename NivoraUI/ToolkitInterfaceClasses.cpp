#include "NivoraUI/ToolkitInterfaceClasses.h"

#include <string>

#include "NivoraUI/GradientViews.h"
#include "platform/uikit/InterfaceFile.h"

namespace nivora {

void registerToolkitInterfaceClasses() {
  using Result = platform::Expected<std::shared_ptr<platform::UIView>>;
  auto refuse = [](std::string reason) {
    return [reason](const platform::json::Json&) -> Result { return platform::Error{reason}; };
  };
  for (const char* name : {"AbstractView", "AutoLayoutGradientView", "RadialOrangeGradientView",
                           "RadialGradientBadgeView"}) {
    platform::registerInterfaceClass(name, refuse(std::string(name) + " is built in code only"));
  }
  for (const char* name : {"VerticalStackView", "HorizontalStackView"}) {
    platform::registerInterfaceClass(
        name,
        refuse(std::string(name) + " is made only with its distribution, spacing and alignment"));
  }
  platform::registerInterfaceClass("RadialGradientView", [](const platform::json::Json&) -> Result {
    return std::shared_ptr<platform::UIView>(platform::UIView::make<RadialGradientView>());
  });
}

}  // namespace nivora
