#include "platform/notifications/NotificationServiceHost.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/foundation/DeviceOptions.h"
#include "platform/net/Cancellation.h"
#include "platform/notifications/StandardOutput.h"

namespace platform {
namespace {

constexpr double kMaxBudgetSeconds = 24 * 3600;

// What the handler of one request received: the first content wins.
struct Delivery {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<NotificationContent> content;
  bool returned = false;  // didReceive has returned
};

NotificationContent serve(NotificationServiceExtension& service, const NotificationRequest& request,
                          double budgetSeconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(budgetSeconds));
  auto delivery = std::make_shared<Delivery>();
  NotificationServiceExtension::ContentHandler handler =
      [delivery](const NotificationContent& content) {
        std::lock_guard lock(delivery->mutex);
        if (delivery->content) return;  // one delivery per request
        delivery->content = content;
        delivery->changed.notify_all();
      };
  const CancellationToken budget;
  std::thread worker([&service, &request, handler, budget, delivery] {
    {
      const CancellationScope scope(budget);
      service.didReceive(request, handler);
    }
    std::lock_guard lock(delivery->mutex);
    delivery->returned = true;
    delivery->changed.notify_all();
  });

  bool finished = false;
  bool delivered = false;
  {
    std::unique_lock lock(delivery->mutex);
    finished = delivery->changed.wait_until(
        lock, deadline, [&] { return delivery->content.has_value() && delivery->returned; });
    delivered = delivery->content.has_value();
  }
  if (!finished) {
    if (!delivered) service.serviceExtensionTimeWillExpire();
    budget.cancel();
  }
  worker.join();

  std::lock_guard lock(delivery->mutex);
  return delivery->content ? *delivery->content : request.content();
}

std::string dump(const json::Json& value) {
  return value.dump();
}

}  // namespace

int runNotificationServiceExtension(const NotificationServiceFactory& makeService, int argc,
                                    const char* const* argv, std::istream& in, std::ostream& out,
                                    std::ostream& err) {
  const std::string name =
      argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "notification-service";
  CLI::App app{
      "Runs a notification service extension on one notification request, as the phone "
      "OS would",
      name};
  std::string requestSource = "-";
  double budgetSeconds = 30;
  std::optional<std::string> outputFile;
  DeviceOptions device;
  app.add_option("--request", requestSource,
                 "the notification request as JSON: a file, or - for standard input");
  app.add_option("--budget", budgetSeconds, "the time budget of the request in seconds");
  app.add_option("--output", outputFile, "write the delivered request to this file");
  app.add_option("--now", device.now, "the clock's instant (ISO-8601)");
  app.add_option("--time-zone", device.timeZone, "the device's time zone (IANA id)");
  app.add_option("--locale", device.locale, "the device's locale, such as en_GB");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    err << name << ": " << e.what() << "\n";
    return 2;
  }
  if (!(budgetSeconds > 0 && budgetSeconds <= kMaxBudgetSeconds)) {
    err << name << ": --budget: expected seconds above 0 and at most "
        << static_cast<int>(kMaxBudgetSeconds) << "\n";
    return 2;
  }
  Expected<DeviceSettings> settings = applyDeviceOptions(device, Device::current());
  if (!settings) {
    err << name << ": " << settings.error() << "\n";
    return 2;
  }
  Device::configure(std::move(*settings));

  const Expected<NotificationRequest> request = readRequest(requestSource, in);
  if (!request) {
    err << name << ": " << request.error() << "\n";
    return 1;
  }
  std::unique_ptr<NotificationServiceExtension> service = makeService();
  if (!service) {
    err << name << ": the notification service cannot be created\n";
    return 1;
  }

  const StandardOutputRedirect redirect(out);
  const NotificationContent delivered = serve(*service, *request, budgetSeconds);
  const std::string document =
      dump(encodeRequest(NotificationRequest(request->identifier(), delivered)));
  if (!outputFile) {
    printLine(document);
    return 0;
  }
  std::ofstream file(*outputFile, std::ios::binary | std::ios::trunc);
  file << document << "\n";
  file.close();
  if (!file) {
    err << name << ": cannot write the output file " << *outputFile << "\n";
    return 1;
  }
  return 0;
}

int runNotificationServiceExtension(const NotificationServiceFactory& makeService, int argc,
                                    const char* const* argv) {
  return runNotificationServiceExtension(makeService, argc, argv, std::cin, std::cout, std::cerr);
}

}  // namespace platform
