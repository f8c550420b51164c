#pragma once
// Makes the toolkit's view classes known to interface files: those that may come from a file are
// made, the ones built in code only refuse with a reason instead of being unknown. Adds the
// module's styling properties every view takes in a file (nivoraCornerRadius, nivoraBorderWidth,
// nivoraBorderColor) and the blur view's settings (blurRadius, colorTint, colorTintAlpha,
// saturationDeltaFactor, scale).

namespace nivora {

void registerToolkitInterfaceClasses();

}  // namespace nivora
