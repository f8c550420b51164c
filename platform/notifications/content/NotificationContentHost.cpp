#include "platform/notifications/content/NotificationContentHost.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/CommandLine.h"
#include "platform/foundation/ExitStatus.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLSession.h"
#include "platform/notifications/NotificationContentExtension.h"
#include "platform/notifications/RemoteNotification.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/ViewRendering.h"

namespace platform {
namespace {

using json::Json;

constexpr double kMaxSeconds = 24 * 3600;

struct Options {
  std::string name;
  std::string device{kDefaultDevice};
  double waitSeconds = 10;
  // show: one of the two
  std::optional<std::string> notification;
  std::optional<std::string> payload;
  std::vector<std::string> then;
  std::optional<std::string> render;
  std::optional<double> dismissAfter;
  // respond
  std::string action;
};

// Reasons may quote outside text: reportFailure keeps each report on one line.
int fail(const Options& options, std::ostream& err, int code, std::string_view reason) {
  return reportFailure(err, options.name, code, reason);
}

bool isSeconds(double value) { return value >= 0 && value <= kMaxSeconds; }

// Ends a run in order (see the header). Made before the controller, so it runs after the
// controller is gone.
class RunSettler {
 public:
  RunSettler() {
    // A finished task wakes the main run loop, which then looks whether the program is idle.
    URLSession::shared().setTaskFinishedObserver([] { RunLoop::main().perform([] {}); });
  }
  ~RunSettler() {
    URLSession::shared().cancelAllTasksAndWait();
    URLSession::shared().setTaskFinishedObserver(nullptr);
    while (RunLoop::main().runOnce()) {
    }
  }
  RunSettler(const RunSettler&) = delete;
  RunSettler& operator=(const RunSettler&) = delete;
};

bool isIdle() {
  return URLSession::shared().outstandingTaskCount() == 0 && !RunLoop::main().hasPendingWork();
}

struct Extension {
  std::shared_ptr<UIViewController> controller;
  std::shared_ptr<NotificationContentExtension> protocol;
  std::shared_ptr<UIView> view;  // kept by the host after a dismissal
};

// The lowest bottom edge of the view's visible subviews, laid out on the whole screen.
double contentHeight(UIView& view, const CGSize& screen) {
  view.setFrame({0, 0, screen.width, screen.height});
  view.layoutIfNeeded();
  double bottom = 0;
  for (const auto& sub : view.subviews()) {
    if (!sub->isHidden()) bottom = std::max(bottom, sub->frame().maxY());
  }
  return std::clamp(bottom, 1.0, screen.height);
}

// Makes the controller and loads its view; `layOut` sizes and lays the view out on the screen (a
// response draws nothing, so its view is loaded but never measured).
Expected<Extension> makeExtension(const NotificationContentExtensionFactory& makeController,
                                  const DeviceScreen& screen, bool layOut) {
  Extension extension;
  extension.controller = makeController ? makeController() : nullptr;
  if (!extension.controller) return Error{"the content extension cannot be created"};
  extension.protocol =
      std::dynamic_pointer_cast<NotificationContentExtension>(extension.controller);
  if (!extension.protocol)
    return Error{"the principal class does not adopt the notification content extension protocol"};
  extension.view = extension.controller->view();
  if (const auto& error = extension.controller->loadError()) return Error{*error};
  if (!layOut) return extension;
  const double preferred = extension.controller->preferredContentSize.height;
  const double height = preferred > 0 && std::isfinite(preferred)
                            ? preferred
                            : contentHeight(*extension.view, screen.size);
  extension.view->setFrame({0, 0, screen.size.width, height});
  extension.view->layoutIfNeeded();
  return extension;
}

// Keeps the shown view laid out after every turn of the main run loop that ran something, as the
// platform lays out and displays before it waits: a title set by the extension is measured and
// placed at once, while its picture is still downloading. Main thread only; one view at a time.
class LaidOutEachTurn {
 public:
  explicit LaidOutEachTurn(std::shared_ptr<UIView> view) {
    static const bool observing = [] {
      RunLoop::main().addBeforeWaitingObserver([] {
        if (const auto shown = LaidOutEachTurn::shown().lock()) shown->layoutIfNeeded();
      });
      return true;
    }();
    (void)observing;
    shown() = std::move(view);
  }
  ~LaidOutEachTurn() { shown().reset(); }
  LaidOutEachTurn(const LaidOutEachTurn&) = delete;
  LaidOutEachTurn& operator=(const LaidOutEachTurn&) = delete;

 private:
  static std::weak_ptr<UIView>& shown() {
    static std::weak_ptr<UIView> view;
    return view;
  }
};

template <typename T>
std::shared_ptr<T> firstView(const std::shared_ptr<UIView>& view) {
  if (auto typed = std::dynamic_pointer_cast<T>(view)) return typed;
  for (const auto& sub : view->subviews()) {
    if (auto found = firstView<T>(sub)) return found;
  }
  return nullptr;
}

Json points(double value) { return Json::parse(formatPoints(value)); }

std::string dump(const Json& value) { return value.dump(); }

// A notification to show: a request, or the request the OS makes of a push payload.
Expected<NotificationRequest> readShown(const std::string& source, bool payload, std::istream& in) {
  if (!payload) return readRequest(source, in);
  Expected<RemoteNotification> notification = readRemoteNotification(source, in);
  if (!notification) return Error{notification.error()};
  return std::move(notification->request);
}

int show(const Options& options, const DeviceScreen& screen,
         const NotificationContentExtensionFactory& makeController, std::istream& in,
         std::ostream& out, std::ostream& err) {
  std::vector<std::string> sources{options.payload ? *options.payload : *options.notification};
  sources.insert(sources.end(), options.then.begin(), options.then.end());
  std::vector<NotificationRequest> requests;
  for (const std::string& source : sources) {
    Expected<NotificationRequest> request = readShown(source, options.payload.has_value(), in);
    if (!request) return fail(options, err, kCannotServe, request.error());
    requests.push_back(std::move(*request));
  }

  const RunSettler settler;
  Expected<Extension> extension = makeExtension(makeController, screen, true);
  if (!extension) return fail(options, err, kCannotServe, extension.error());
  const LaidOutEachTurn laidOut(extension->view);

  // One quick succession: every delivery is queued before the first one runs.
  const Date delivered = Device::now();
  const std::weak_ptr<NotificationContentExtension> weak = extension->protocol;
  for (NotificationRequest& request : requests) {
    DispatchQueue::main().async([weak, notification = Notification(delivered, std::move(request))] {
      if (auto protocol = weak.lock()) protocol->didReceive(notification);
    });
  }
  RunLoop& loop = RunLoop::main();
  const Clock::TimePoint start = loop.now();
  const Duration wait = durationFromSeconds(options.waitSeconds);
  const Duration untilDismissal =
      options.dismissAfter ? std::min(durationFromSeconds(*options.dismissAfter), wait) : wait;
  const bool idle = loop.run(untilDismissal, isIdle);
  bool dismissed = false;
  if (!idle && options.dismissAfter && *options.dismissAfter < options.waitSeconds) {
    extension->controller.reset();
    extension->protocol.reset();
    dismissed = true;
    loop.run(wait - (loop.now() - start), isIdle);
  }

  UIView& view = *extension->view;
  view.layoutIfNeeded();
  std::vector<ui::DrawingWarning> warnings;
  if (options.render) {
    auto drawn = renderViewPNG(view, screen.scale, *options.render);
    if (!drawn) return fail(options, err, kCannotServe, "--render: " + drawn.error());
    warnings = std::move(*drawn);
  }
  Json output = Json::object();
  const auto label = firstView<UILabel>(extension->view);
  output["label"] = label ? Json(label->text()) : Json(nullptr);
  const auto imageView = firstView<UIImageView>(extension->view);
  if (imageView && imageView->image()) {
    const CGSize size = imageView->image()->size();
    output["image"] = {{"width", points(size.width)}, {"height", points(size.height)}};
  } else {
    output["image"] = nullptr;
  }
  if (options.dismissAfter) output["dismissed"] = dismissed;
  if (!warnings.empty()) output["warnings"] = ui::warningsJson(warnings);
  out << dump(output) << "\n";
  return kServed;
}

int respond(const Options& options, const DeviceScreen& screen,
            const NotificationContentExtensionFactory& makeController, std::ostream& out,
            std::ostream& err) {
  const RunSettler settler;
  Expected<Extension> extension = makeExtension(makeController, screen, false);
  if (!extension) return fail(options, err, kCannotServe, extension.error());

  // The first answer counts, from whichever thread it comes.
  struct Answer {
    std::mutex mutex;
    std::optional<UNNotificationContentExtensionResponseOption> option;
  };
  auto answer = std::make_shared<Answer>();
  const NotificationResponse response(
      Notification(Device::now(), NotificationRequest("", NotificationContent())), options.action);
  const std::weak_ptr<NotificationContentExtension> weak = extension->protocol;
  DispatchQueue::main().async([weak, response, answer] {
    auto protocol = weak.lock();
    if (!protocol) return;
    protocol->didReceive(response, [answer](UNNotificationContentExtensionResponseOption option) {
      {
        std::lock_guard lock(answer->mutex);
        if (!answer->option) answer->option = option;
      }
      RunLoop::main().perform([] {});
    });
  });
  const bool answered = RunLoop::main().run(durationFromSeconds(options.waitSeconds), [&] {
    std::lock_guard lock(answer->mutex);
    return answer->option.has_value();
  });
  if (!answered) {
    return fail(options, err, kCannotServe, "the content extension did not answer the response");
  }
  std::lock_guard lock(answer->mutex);
  out << dump(Json{{"answer", std::string(responseOptionName(*answer->option))}}) << "\n";
  return kServed;
}

int run(const NotificationContentExtensionFactory& makeController, int argc,
        const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
  RunLoop::main();  // the calling thread is the main thread
  Options options;
  options.name = CommandLine::startedName(argc, argv, "notification-content");
  CommandLine line(
      "Runs a notification content extension on a notification or a response, as the phone OS "
      "would",
      options.name);
  DeviceOptions device;
  line.program()
      .option("--device", options.device,
              "the device whose screen width the view takes (default iphone-15)")
      .option("--wait", options.waitSeconds,
              "seconds to wait for the program to settle (default 10)")
      .deviceOptions(device);
  CommandLine::Command& showCommand =
      line.subcommand("show", "show notifications in the expanded view")
          .exactlyOneOf(
              "notification", "the notification to show",
              {{"--notification", &options.notification,
                "the notification's request as JSON: a file, or - for standard input"},
               {"--payload", &options.payload,
                "a push payload as the server sends it: a file, or - for standard input"}})
          .option("--then", options.then,
                  "more notifications for the same controller, right after the first, in the "
                  "same shape")
          .option("--render", options.render, "draw the expanded view into this PNG file")
          .option("--dismiss-after", options.dismissAfter,
                  "dismiss the notification after this many seconds");
  line.subcommand("respond", "answer an action the user picked")
      .requiredOption("--action", options.action, "the action's identifier");

  if (const std::optional<int> status = line.parse(argc, argv, out, err)) return *status;
  if (!isSeconds(options.waitSeconds))
    return fail(options, err, kMalformed, "--wait: expected seconds from 0 to 86400");
  if (options.dismissAfter && !isSeconds(*options.dismissAfter))
    return fail(options, err, kMalformed, "--dismiss-after: expected seconds from 0 to 86400");
  if (const Expected<const DeviceProfile*> known = deviceOption(options.device, DeviceSet::all);
      !known) {
    return fail(options, err, kMalformed, known.error());
  }
  const std::optional<DeviceScreen> screen = deviceScreen(options.device);
  if (const Status configured = line.configureDevice(device); !configured)
    return line.fail(err, kMalformed, configured.error());
  // The screen is chosen before any view is made.
  UIScreen::select(options.device);

  if (showCommand.chosen()) return show(options, *screen, makeController, in, out, err);
  return respond(options, *screen, makeController, out, err);
}

}  // namespace

int runNotificationContentExtension(const NotificationContentExtensionFactory& makeController,
                                    int argc, const char* const* argv, std::istream& in,
                                    std::ostream& out, std::ostream& err) {
  return runGuarded("notification content host", err,
                    [&] { return run(makeController, argc, argv, in, out, err); });
}

int runNotificationContentExtension(const NotificationContentExtensionFactory& makeController,
                                    int argc, const char* const* argv) {
  return runNotificationContentExtension(makeController, argc, argv, std::cin, std::cout,
                                         std::cerr);
}

}  // namespace platform
