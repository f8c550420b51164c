#pragma once
// The notification service host: the command line that starts a notification service extension
// the way the phone OS would and serves one notification request per run.
//
//   NAME [--request FILE|- | --payload FILE|-] [--budget SECONDS] [--output FILE] [--now ISO]
//        [--time-zone ID] [--locale ID]
//
// Reads the request as JSON ({"identifier","content":{…}}, see NotificationRequest.h) from the
// file or from standard input ("-", the default). With --payload it reads a push payload as the
// app's server sends it instead and makes the request the OS would (RemoteNotification.h); when
// the OS would not run the service on it (no alert, or no mutable-content 1) the extension is not
// created and the notification is delivered as it came. Otherwise it creates the extension, calls
// didReceive on a
// thread of its own (the worker) and waits. When the budget (default 30 seconds, on the device's
// clock, Device::clock()) runs out before the handler was called and didReceive returned, it calls
// serviceExtensionTimeWillExpire() from its own thread, then abandons the request's downloads
// (they watch the request's cancellation) and gives the worker a short grace (a second) to
// return, so that a download's failure line still comes before the result. The result is written
// by the end of the grace whatever the worker is doing: a worker still busy (in a slow download
// that ignores cancellation, or in slow work of its own) is abandoned. It keeps the extension and
// the request alive until it ends, its later lines are dropped and its later deliveries ignored;
// the program ends without waiting for it.
// The first content handed to the handler is delivered, later ones are ignored; without any, the
// content as it arrived. The extension's lines and then the delivered request, as one line of
// JSON, go to standard output (the request to --output instead, when given). For a payload the
// request also says whether the service ran: "service":{"ran":true} or {"ran":false,"reason"}.
// Exit status: 0 delivered (also the content as it arrived), 1 the request cannot be read or the
// output cannot be written (reason on standard error), 2 malformed command line.

#include <functional>
#include <iosfwd>
#include <memory>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/notifications/NotificationServiceExtension.h"

namespace platform {

using NotificationServiceFactory = std::function<std::unique_ptr<NotificationServiceExtension>()>;

struct NotificationServiceHostOptions {
  // How long after the budget's end an abandoned worker still has to return.
  Duration grace = std::chrono::seconds(1);
  // Takes a worker still running when the result has been written; none: it is detached. A
  // program's main ends the process instead; tests keep it to join once they let it go on.
  std::function<void(std::thread)> abandonedWorker;
};

int runNotificationServiceExtension(const NotificationServiceFactory& makeService, int argc,
                                    const char* const* argv, std::istream& in, std::ostream& out,
                                    std::ostream& err,
                                    const NotificationServiceHostOptions& options = {});

// For a program's main: standard streams; an exception that escapes is reported as a failure
// (ExitStatus.h) instead of ending the process.
int runNotificationServiceExtension(const NotificationServiceFactory& makeService, int argc,
                                    const char* const* argv);

}  // namespace platform
