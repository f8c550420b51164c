#pragma once
// The `push` command: one push payload delivered the whole way, as the simulator's push command
// delivers one to a running app — the push service's checks, the notification service extension
// (when the OS runs it), then the content extension's expanded view, drawn.
//
//   push PAYLOAD|- [--render FILE.png] [--device NAME] [--budget SECONDS] [--wait SECONDS]
//        [--now ISO] [--time-zone ID] [--locale ID]
//     -> {"service":{"ran":BOOL[,"reason"]},"log":[LINE…],"delivered":{"identifier","content"},
//         "expanded":{"label","image","picture":FILE}|null}
//
// PushAugmenter and PushPreview are started from `binDir`, each as its own process with the
// device options; the payload goes to the service as the server sent it, the delivered request to
// the content extension. The picture goes to --render, else to expanded.png in a new folder
// "nivora-push-<UUID>" of the temporary directory. A notification without an alert shows nothing:
// it is not expanded ("expanded":null).
//
// Exit status: 0 delivered; 1 the payload is refused (past the push service's 4 KB, not JSON, no
// "aps", a member of the wrong type) or a program fails, with the reason on `err`; 2 malformed
// command line.

#include <filesystem>
#include <istream>
#include <ostream>

namespace nivora::tools {

int runPush(int argc, const char* const* argv, std::istream& in, std::ostream& out,
            std::ostream& err, const std::filesystem::path& binDir);

}  // namespace nivora::tools
