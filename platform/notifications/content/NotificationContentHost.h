#pragma once
// The notification content host: the command line that starts a notification content extension
// the way the phone OS does when the user expands a notification or picks one of its actions.
//
//   NAME show (--notification FILE|- | --payload FILE|-) [--then FILE...] [--render FILE.png]
//             [--wait SECONDS] [--dismiss-after SECONDS] [--device NAME] [--now ISO]
//             [--time-zone ID] [--locale ID]
//     -> {"label":TEXT|null,"image":{"width","height"}|null[,"dismissed":BOOL]}
//   NAME respond --action ID [--wait SECONDS] [--device NAME] [--now ISO] [--time-zone ID]
//                [--locale ID]
//     -> {"answer":"dismiss"|"dismissAndForwardAction"|"doNotDismiss"}
//
// Both make the controller on the main thread and load its view. show lays it out as wide as the
// device's screen and as tall as its preferred content size (without one: as tall as its content
// reaches); respond, which shows nothing, leaves it unmeasured, so that a response loads neither
// fonts nor the drawing stack.
//
// show reads the notification — a request as NotificationRequest.h reads it, or with --payload
// the request the OS makes of a push payload (RemoteNotification.h), as it came — and those of
// --then in the same shape, and delivers them one right after the other on the main queue,
// delivered now (the device's clock). It then runs the main run loop until the program is idle (no
// task of the shared URL session outstanding and nothing queued on the main run loop) or --wait
// seconds (default 10) have passed. With --dismiss-after, the user dismisses the notification that
// many seconds after the delivery unless the program is idle by then: the host lets go of the
// controller and runs on until idle or the end of the wait, so that a late download can be seen
// to change nothing (the host keeps the view to print and draw it). It prints the text of the
// first label of the view in tree order, the size in points of the picture of its first image
// view (null when there is none) and, with --dismiss-after only, whether the dismissal came;
// --render draws the view at the device's scale.
//
// respond hands the controller the response with the action, for a notification with no content,
// and prints the first answer given to its completion handler by the end of the wait.
//
// Before returning, the host lets go of the controller, cancels the shared session's outstanding
// tasks, waits for their completions and runs what they queued on the main run loop, so that no
// transfer outlives a run and nothing of one is left for the next.
//
// Exit status: 0 served; 1 the request cannot be served (a notification that cannot be read, a
// controller that is not a content extension or whose interface file does not load, a picture
// that cannot be written, no answer to the response), with the reason on `err`; 2 malformed
// command line. Nothing else is written to `err`.

#include <functional>
#include <iosfwd>
#include <memory>

#include "platform/uikit/UIViewController.h"

namespace platform {

// Makes the extension's principal class: a view controller that adopts
// NotificationContentExtension.
using NotificationContentExtensionFactory = std::function<std::shared_ptr<UIViewController>()>;

// Runs on the calling thread, which must be the toolkit's main thread.
int runNotificationContentExtension(const NotificationContentExtensionFactory& makeController,
                                    int argc, const char* const* argv, std::istream& in,
                                    std::ostream& out, std::ostream& err);

// For a program's main: standard streams.
int runNotificationContentExtension(const NotificationContentExtensionFactory& makeController,
                                    int argc, const char* const* argv);

}  // namespace platform
