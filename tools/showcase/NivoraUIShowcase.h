#pragma once
// The `NivoraUIShowcase` command line: one screen with every view of the toolkit module — an
// onboarding title at its computed size, the four gradient views, a blur view over a picture with
// its settings, a responsive button at rest and one caught mid-press, a well-tappable image with
// its enlarged touch area outlined — laid out with the module's layout helpers on a device's
// screen.
//
//   NivoraUIShowcase [--device NAME] [--render FILE.png] [--now …] [--time-zone …] [--locale …]
//   -> {"model":<the device model's name>,"screen":{"width","height","maxLength","scale"},
//       "idiom":"phone"|"pad","flags":{"IS_IPHONE_BROW","IS_IPHONE_BIG","IS_IPHONE_6_OR_LESS"},
//       "titleFontSize":N,"frames":{"<name>":{"x","y","width","height"}…}}

#include <ostream>

namespace nivora::tools {

// Runs on the calling thread, which must be the toolkit's main thread, once per process (the
// screen classes are fixed on first use). Returns 0 when served, 1 when the picture cannot be
// written, 2 for a malformed command line (unknown device).
int runShowcase(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace nivora::tools
