#pragma once
// gallery --serve: the gallery as a live page on 127.0.0.1. It redraws what a change decides (a
// stored value, a string table or picture of the resources, a rebuilt program) and tells the open
// pages, which swap just the changed pictures; its page edits the stored records, runs the tap
// targets' intents and sends pushes through the notification programs.
//
// What it refuses: a request whose Host or Origin is not the loopback address it serves (so that
// a page elsewhere cannot reach it by DNS rebinding), one a browser marks as coming from another
// site, a request that changes anything without the run's token (X-Nivora-Token, given to the
// served page only) or not sent as JSON, a body over 1 MiB, and any file outside the gallery's
// pictures, comparison and push-lab folders.

#include <ostream>

#include "tools/gallery/GallerySession.h"

namespace nivora::tools {

struct ServeOptions {
  int port = 0;       // 0, or a port that is taken: a free one
  bool open = false;  // open the page in the desktop's browser (xdg-open)
  // Edits, intents and the pager write into the stores drawn from. A demo store is the
  // gallery's own; the user's needs this.
  bool storeWritable = false;
};

// Serves until SIGINT or SIGTERM; prints {"url","out","store","writable"} on `out` once the page
// can be opened, and a line a redraw on `err`.
int serveGallery(GallerySession& session, const ServeOptions& options, std::ostream& out,
                 std::ostream& err);

}  // namespace nivora::tools
