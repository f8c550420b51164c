#include "tools/push/PushCommand.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/foundation/AsideFile.h"
#include "platform/foundation/CommandLine.h"
#include "platform/foundation/DeviceCatalogue.h"
#include "platform/foundation/ExitStatus.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/foundation/UUID.h"
#include "platform/notifications/RemoteNotification.h"
#include "tools/push/PushDelivery.h"

namespace nivora::tools {
namespace {

namespace fs = std::filesystem;
using platform::json::Json;

constexpr double kMaxSeconds = 24 * 3600;

// A number as an option's value, written back the shortest way.
std::string number(double value) { return Json(value).dump(); }

int run(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err,
        const fs::path& binDir) {
  platform::CommandLine line(
      "Delivers one push payload through the notification service extension and into the content "
      "extension's expanded view, as the phone OS would",
      "push");
  std::string payload;
  std::optional<std::string> render;
  std::string device{platform::kDefaultDevice};
  double budget = 30;
  double wait = 10;
  platform::DeviceOptions deviceOptions;
  line.program()
      .argument("PAYLOAD", payload,
                "the payload as the server sends it: a file, or - for "
                "standard input")
      .option("--render", render,
              "draw the expanded view into this PNG file (default: a new temporary folder)")
      .option("--device", device, "the device whose screen the view takes (default iphone-15)")
      .option("--budget", budget, "the service's time budget in seconds (default 30)")
      .option("--wait", wait, "seconds the expanded view waits for its picture (default 10)")
      .deviceOptions(deviceOptions);
  if (const std::optional<int> status = line.parse(argc, argv, out, err)) return *status;
  if (!(budget > 0 && budget <= kMaxSeconds))
    return line.fail(err, platform::kMalformed,
                     "--budget: expected seconds above 0 and at most 86400");
  if (!(wait >= 0 && wait <= kMaxSeconds))
    return line.fail(err, platform::kMalformed, "--wait: expected seconds from 0 to 86400");
  if (auto known = platform::deviceOption(device, platform::DeviceSet::all); !known)
    return line.fail(err, platform::kMalformed, known.error());
  if (const auto settings = line.deviceSettings(deviceOptions); !settings)
    return line.fail(err, platform::kMalformed, settings.error());

  // The push service refuses what it would not carry, before anything is delivered.
  const platform::Expected<std::string> text = platform::readPayloadText(payload, in);
  if (!text) return line.fail(err, platform::kCannotServe, text.error());
  const platform::Expected<platform::RemoteNotification> notification =
      platform::remoteNotificationFromPayload(*text);
  if (!notification) return line.fail(err, platform::kCannotServe, notification.error());

  const platform::ScopedTemporaryDirectory scratch("nivora-push-scratch");
  if (!scratch.ok()) {
    return line.fail(err, platform::kCannotServe,
                     "cannot make a folder in " + platform::temporaryDirectory().string());
  }
  PushDelivery delivery;
  delivery.binDir = binDir;
  delivery.payloadFile = scratch.path() / "payload.json";
  delivery.deliveredFile = scratch.path() / "delivered.json";
  if (const platform::Status written = platform::writeFileAtomically(delivery.payloadFile, *text);
      !written) {
    return line.fail(err, platform::kCannotServe, written.error());
  }
  std::vector<std::string> deviceArguments;
  for (const auto& [name, value] :
       {std::pair{"--now", deviceOptions.now}, std::pair{"--time-zone", deviceOptions.timeZone},
        std::pair{"--locale", deviceOptions.locale}}) {
    if (!value) continue;
    deviceArguments.push_back(name);
    deviceArguments.push_back(*value);
  }
  delivery.serviceArguments = {"--budget", number(budget)};
  delivery.serviceArguments.insert(delivery.serviceArguments.end(), deviceArguments.begin(),
                                   deviceArguments.end());
  delivery.previewArguments = {"--device", device, "--wait", number(wait)};
  delivery.previewArguments.insert(delivery.previewArguments.end(), deviceArguments.begin(),
                                   deviceArguments.end());
  if (notification->hasAlert) {
    if (render) {
      delivery.picture = *render;
    } else {
      const fs::path folder =
          platform::temporaryDirectory() / ("nivora-push-" + platform::makeUUIDString());
      std::error_code error;
      if (!fs::create_directory(folder, error)) {
        return line.fail(err, platform::kCannotServe,
                         "cannot make the folder " + folder.string() + ": " + error.message());
      }
      delivery.picture = folder / "expanded.png";
    }
  }

  const platform::Expected<PushDelivered> delivered = deliverPush(delivery);
  if (!delivered) return line.fail(err, platform::kCannotServe, delivered.error());
  Json output;
  output["service"] = delivered->service;
  output["log"] = Json(delivered->log);
  output["delivered"] = delivered->request;
  if (delivery.picture.empty()) {
    output["expanded"] = nullptr;
  } else {
    output["expanded"] = delivered->preview;
    output["expanded"]["picture"] = delivery.picture.string();
  }
  out << output.dump() << "\n";
  return platform::kServed;
}

}  // namespace

int runPush(int argc, const char* const* argv, std::istream& in, std::ostream& out,
            std::ostream& err, const fs::path& binDir) {
  return platform::runGuarded("push", err, [&] { return run(argc, argv, in, out, err, binDir); });
}

}  // namespace nivora::tools
