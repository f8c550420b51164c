#pragma once
// The notification service host: the command line that starts a notification service extension
// the way the phone OS would and serves one notification request per run.
//
//   NAME [--request FILE|-] [--budget SECONDS] [--output FILE] [--now ISO] [--time-zone ID]
//        [--locale ID]
//
// Reads the request as JSON ({"identifier","content":{…}}, see NotificationRequest.h) from the
// file or from standard input ("-", the default), creates the extension, calls didReceive on a
// thread of its own and waits. When the budget (default 30 seconds) runs out before the handler
// was called, it calls serviceExtensionTimeWillExpire() from its own thread, then abandons the
// request's downloads (they watch the request's cancellation) and waits for didReceive to return.
// The first content handed to the handler is delivered, later ones are ignored; without any, the
// content as it arrived. The extension's lines and then the delivered request, as one line of
// JSON, go to standard output (the request to --output instead, when given).
// Exit status: 0 delivered (also the content as it arrived), 1 the request cannot be read or the
// output cannot be written (reason on standard error), 2 malformed command line.

#include <functional>
#include <iosfwd>
#include <memory>

#include "platform/notifications/NotificationServiceExtension.h"

namespace platform {

using NotificationServiceFactory = std::function<std::unique_ptr<NotificationServiceExtension>()>;

int runNotificationServiceExtension(const NotificationServiceFactory& makeService, int argc,
                                    const char* const* argv, std::istream& in, std::ostream& out,
                                    std::ostream& err);

// For a program's main: standard streams; an exception that escapes is reported as a failure
// (ExitStatus.h) instead of ending the process.
int runNotificationServiceExtension(const NotificationServiceFactory& makeService, int argc,
                                    const char* const* argv);

}  // namespace platform
