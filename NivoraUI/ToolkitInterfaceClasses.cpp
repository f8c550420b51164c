#include "NivoraUI/ToolkitInterfaceClasses.h"

#include <optional>
#include <string>

#include "NivoraUI/GradientViews.h"
#include "NivoraUI/LayoutHelpers.h"
#include "NivoraUI/TouchViews.h"
#include "NivoraUI/VisualEffectView.h"
#include "platform/uikit/InterfaceFile.h"

namespace nivora {
namespace {

using platform::Error;
using platform::Status;
using platform::UIView;
using platform::json::Json;

// Lengths in points, as the toolkit's own keys bound them.
constexpr double kMaxLength = 1e6;

template <typename T>
platform::InterfaceClassFactory make() {
  return [](const Json&) -> platform::Expected<std::shared_ptr<UIView>> {
    return std::shared_ptr<UIView>(UIView::make<T>());
  };
}

// A number property: read from `min` to `max`, then set.
template <typename Set>
std::function<Status(UIView&, const Json&)> number(double min, double max, Set set) {
  return [min, max, set](UIView& view, const Json& value) -> Status {
    const platform::Expected<double> n = platform::interfaceNumber(value, min, max);
    if (!n) return Error{n.error()};
    return set(view, *n);
  };
}

bool isBlurView(const UIView& view) { return dynamic_cast<const VisualEffectView*>(&view); }
VisualEffectView& blurView(UIView& view) { return static_cast<VisualEffectView&>(view); }

void registerStylingProperties() {
  // Every view's: as the module's view extension declares them for interface files.
  platform::registerInterfaceProperty(
      {"nivoraCornerRadius", nullptr, number(0, kMaxLength, [](UIView& view, double radius) {
         setNivoraCornerRadius(view, radius);
         return Status::success();
       })});
  platform::registerInterfaceProperty(
      {"nivoraBorderWidth", nullptr, number(0, kMaxLength, [](UIView& view, double width) {
         setNivoraBorderWidth(view, width);
         return Status::success();
       })});
  platform::registerInterfaceProperty(
      {"nivoraBorderColor", nullptr, [](UIView& view, const Json& value) -> Status {
         if (value.is_null()) {
           setNivoraBorderColor(view, std::nullopt);  // null clears it
           return Status::success();
         }
         const auto color = platform::interfaceColor(value);
         if (!color) return Error{color.error() + " or null"};
         setNivoraBorderColor(view, *color);
         return Status::success();
       }});
}

void registerBlurSettings() {
  platform::registerInterfaceProperty(
      {"blurRadius", isBlurView, number(0, kMaxLength, [](UIView& view, double radius) {
         blurView(view).setBlurRadius(radius);
         return Status::success();
       })});
  platform::registerInterfaceProperty(
      {"colorTint", isBlurView, [](UIView& view, const Json& value) -> Status {
         const auto color = platform::interfaceColor(value);
         if (!color) return Error{color.error()};
         blurView(view).setColorTint(*color);
         return Status::success();
       }});
  // The alpha re-applies the current tint: with none it would be lost without a word.
  platform::registerInterfaceProperty(
      {"colorTintAlpha", isBlurView, number(0, 1, [](UIView& view, double alpha) -> Status {
         if (!blurView(view).colorTint()) {
           return Error{"there is no tint to apply it to: \"colorTint\" comes first"};
         }
         blurView(view).setColorTintAlpha(alpha);
         return Status::success();
       })});
  platform::registerInterfaceProperty(
      {"saturationDeltaFactor", isBlurView, number(0, 1000, [](UIView& view, double factor) {
         blurView(view).setSaturationDeltaFactor(factor);
         return Status::success();
       })});
  platform::registerInterfaceProperty(
      {"scale", isBlurView, number(0, 1, [](UIView& view, double scale) -> Status {
         if (scale == 0) return Error{"must be above 0"};
         blurView(view).setScale(scale);
         return Status::success();
       })});
}

}  // namespace

void registerToolkitInterfaceClasses() {
  using Result = platform::Expected<std::shared_ptr<UIView>>;
  auto refuse = [](std::string reason) {
    return [reason](const Json&) -> Result { return Error{reason}; };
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
  platform::registerInterfaceClass("RadialGradientView", make<RadialGradientView>());
  // Made as in code (the blur's scale set to 1); its five settings are keys of its own.
  platform::registerInterfaceClass("VisualEffectView", make<VisualEffectView>());
  // They take the keys of the button and image view they derive from.
  platform::registerInterfaceClass("ResponsiveButton", make<ResponsiveButton>());
  platform::registerInterfaceClass("WellTappableImageView", make<WellTappableImageView>());
  registerStylingProperties();
  registerBlurSettings();
}

}  // namespace nivora
