#pragma once
// gallery: draws every widget, Live Activity, notification view and the toolkit showcase through
// the real host programs, into one folder with a page, and compares it with an earlier gallery.

#include <ostream>

namespace nivora::tools {

// The whole command; `progress` gets a bar when `terminal`, a line a step otherwise.
int runGallery(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
               bool terminal);

}  // namespace nivora::tools
