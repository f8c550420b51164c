#pragma once
// Makes the toolkit's view classes known to interface files: those that may come from a file are
// made, the ones built in code only refuse with a reason instead of being unknown.

namespace nivora {

void registerToolkitInterfaceClasses();

}  // namespace nivora
