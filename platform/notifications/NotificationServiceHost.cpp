#include "platform/notifications/NotificationServiceHost.h"

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/foundation/CommandLine.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/ExitStatus.h"
#include "platform/net/Cancellation.h"
#include "platform/notifications/RemoteNotification.h"
#include "platform/notifications/StandardOutput.h"

namespace platform {
namespace {

constexpr double kMaxBudgetSeconds = 24 * 3600;

// What the handler of one request received: the first content wins. Shared with the worker,
// which may outlive the host's wait.
struct Delivery {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<NotificationContent> content;
  bool returned = false;  // didReceive has returned
};

NotificationContent serve(const std::shared_ptr<NotificationServiceExtension>& service,
                          const NotificationRequest& arrived, Duration timeBudget,
                          const NotificationServiceHostOptions& options) {
  const std::shared_ptr<const Clock> clock = Device::clock();
  const Clock::TimePoint deadline = deadlineAfter(clock->monotonicNow(), timeBudget);
  auto delivery = std::make_shared<Delivery>();
  NotificationServiceExtension::ContentHandler handler =
      [delivery](const NotificationContent& content) {
        std::lock_guard lock(delivery->mutex);
        if (delivery->content) return;  // one delivery per request
        delivery->content = content;
        delivery->changed.notify_all();
      };
  const CancellationToken budget;
  const StandardOutputGate gate;
  // The worker owns all it touches, so that abandoning it leaves nothing dangling.
  auto request = std::make_shared<const NotificationRequest>(arrived);
  std::thread worker([service, request, handler, budget, gate, delivery] {
    {
      const CancellationScope scope(budget);
      const StandardOutputGate::Scope output(gate);
      service->didReceive(*request, handler);
    }
    std::lock_guard lock(delivery->mutex);
    delivery->returned = true;
    delivery->changed.notify_all();
  });

  std::unique_lock lock(delivery->mutex);
  const bool finished = clock->waitUntil(lock, delivery->changed, deadline, [&] {
    return delivery->content.has_value() && delivery->returned;
  });
  if (!finished) {
    const bool delivered = delivery->content.has_value();
    lock.unlock();
    if (!delivered) service->serviceExtensionTimeWillExpire();
    budget.cancel();
    lock.lock();
    clock->waitUntil(lock, delivery->changed, deadlineAfter(deadline, options.grace),
                     [&] { return delivery->returned; });
  }
  const bool returned = delivery->returned;
  NotificationContent result = delivery->content ? *delivery->content : request->content();
  lock.unlock();

  if (returned) {
    worker.join();
  } else {
    gate.close();
    if (options.abandonedWorker) {
      options.abandonedWorker(std::move(worker));
    } else {
      worker.detach();
    }
  }
  return result;
}

std::string dump(const json::Json& value) { return value.dump(); }

// A request as the host is handed it, and why the OS does not run the service on it (empty: it
// does).
struct Arrival {
  NotificationRequest request;
  std::string withoutService;
};

Expected<Arrival> fromRequest(const std::string& source, std::istream& in) {
  Expected<NotificationRequest> request = readRequest(source, in);
  if (!request) return Error{request.error()};
  return Arrival{std::move(request).value(), ""};
}

Expected<Arrival> fromPayload(const std::string& source, std::istream& in) {
  Expected<RemoteNotification> notification = readRemoteNotification(source, in);
  if (!notification) return Error{notification.error()};
  std::string without = notification->withoutServiceExtension();
  return Arrival{std::move(notification->request), std::move(without)};
}

}  // namespace

int runNotificationServiceExtension(const NotificationServiceFactory& makeService, int argc,
                                    const char* const* argv, std::istream& in, std::ostream& out,
                                    std::ostream& err,
                                    const NotificationServiceHostOptions& options) {
  CommandLine line(
      "Runs a notification service extension on one notification request, as the phone "
      "OS would",
      CommandLine::startedName(argc, argv, "notification-service"));
  std::optional<std::string> requestSource;
  std::optional<std::string> payloadSource;
  double budgetSeconds = 30;
  std::optional<std::string> outputFile;
  DeviceOptions device;
  line.program()
      .option("--request", requestSource,
              "the notification request as JSON: a file, or - for standard input")
      .option("--payload", payloadSource,
              "a push payload as the server sends it, instead: a file, or - for standard input")
      .option("--budget", budgetSeconds, "the time budget of the request in seconds")
      .option("--output", outputFile, "write the delivered request to this file")
      .deviceOptions(device);
  if (const std::optional<int> status = line.parse(argc, argv, out, err)) return *status;
  if (requestSource && payloadSource)
    return line.fail(err, kMalformed, "--request and --payload: give one of them");
  if (!(budgetSeconds > 0 && budgetSeconds <= kMaxBudgetSeconds)) {
    return line.fail(err, kMalformed,
                     "--budget: expected seconds above 0 and at most " +
                         std::to_string(static_cast<int>(kMaxBudgetSeconds)));
  }
  if (const Status configured = line.configureDevice(device); !configured)
    return line.fail(err, kMalformed, configured.error());

  Expected<Arrival> arrival = payloadSource ? fromPayload(*payloadSource, in)
                                            : fromRequest(requestSource.value_or("-"), in);
  if (!arrival) return line.fail(err, kCannotServe, arrival.error());
  const NotificationRequest& request = arrival->request;
  NotificationContent delivered = request.content();
  const StandardOutputRedirect redirect(out);
  if (arrival->withoutService.empty()) {
    std::shared_ptr<NotificationServiceExtension> service = makeService();
    if (!service) return line.fail(err, kCannotServe, "the notification service cannot be created");
    delivered = serve(service, request, durationFromSeconds(budgetSeconds), options);
  }
  json::Json document = encodeRequest(NotificationRequest(request.identifier(), delivered));
  if (payloadSource) {
    document["service"] = arrival->withoutService.empty()
                              ? json::Json{{"ran", true}}
                              : json::Json{{"ran", false}, {"reason", arrival->withoutService}};
  }
  if (!outputFile) {
    printLine(dump(document));
    return kServed;
  }
  std::ofstream file(*outputFile, std::ios::binary | std::ios::trunc);
  file << dump(document) << "\n";
  file.close();
  if (!file) return line.fail(err, kCannotServe, "cannot write the output file " + *outputFile);
  return kServed;
}

int runNotificationServiceExtension(const NotificationServiceFactory& makeService, int argc,
                                    const char* const* argv) {
  bool abandoned = false;
  NotificationServiceHostOptions options;
  options.abandonedWorker = [&abandoned](std::thread worker) {
    abandoned = true;
    worker.detach();
  };
  const int status = runGuarded("notification service host", std::cerr, [&] {
    return runNotificationServiceExtension(makeService, argc, argv, std::cin, std::cout, std::cerr,
                                           options);
  });
  if (abandoned) {
    // The worker may still be inside the extension: ending the process here, without running
    // exit-time destructors under its feet, is the one safe way to leave it behind.
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(status);
  }
  return status;
}

}  // namespace platform
