#pragma once
// The `uikit-preview` command line: loads an interface file into a window of a device's screen,
// lays it out and prints where every view of the file ended up; optionally draws the window.
//
//   uikit-preview FILE [--device NAME] [--render FILE.png] [--scale 1|2|3]
//                 [--now ISO-8601] [--time-zone IANA-ID] [--locale ID]
//   -> {"device":{"name","width","height","scale"},
//       "frames":{"<id>":{"x","y","width","height"}...},"conflicts":["<constraint>"...]}
//
// Frames are in window coordinates (points), in tree order (a view before its subviews, subviews
// in order), for the views the file names; "conflicts" lists the constraints the layout engine
// dropped because they contradict required ones, as their descriptions. The engine's log lines go
// to `err` as they come. --scale defaults to the device's.

#include <ostream>

namespace nivora::tools {

// Runs one command on the calling thread, which must be the toolkit's main thread. Output is one
// line of JSON on `out`. Returns 0 when served, 1 when the file cannot be loaded or the picture
// cannot be written (one line on `err`), 2 for a malformed command line (unknown device, scale
// out of range, missing FILE).
int runUIKitPreview(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace nivora::tools
