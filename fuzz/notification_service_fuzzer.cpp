// A remote notification's payload is written by a server and reaches PushAugmenter as any JSON.
// Each input is a payload; the service runs on it with a stored saved language (en) and today's
// calendar record, and a client that answers the picture download with a success, a refused
// connection or a 503 (chosen by the input's size). Checks:
// - the handler is called exactly once, and the payload is delivered unchanged;
// - without a text "category" the content is delivered exactly as it arrived;
// - the title is the "t_en" text with line feeds turned into spaces, else as sent; the body is
//   today's record for calendar notifications, else the "b_en" text, else as sent;
// - at most one attachment, "image.png", and only after a successful download of the address the
//   payload (or today's record) names; every log line is one of the two defined kinds.

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "PushAugmenter/CalendarPushData.h"
#include "PushAugmenter/NotificationService.h"
#include "PushAugmenter/PushAugmenterSuite.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJson.h"
#include "platform/defaults/MemoryDefaultsEnv.h"
#include "platform/foundation/Device.h"
#include "platform/net/testing/FaultyHTTPClient.h"
#include "platform/notifications/StandardOutput.h"

namespace {

namespace json = platform::json;
using nivora::fuzz::printable;
using nivora::fuzz::writtenJson;
using platform::testing::HTTPFault;

constexpr const char* kRecordBody = "Record body";
constexpr const char* kRecordImage = "http://pictures.example/day.png";

std::optional<std::string> text(const json::Json& payload, const std::string& key) {
  const auto found = payload.find(key);
  if (found == payload.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// A private app-group root and temporary directory, with the suite seeded once. The suite is kept
// in memory: the service reads it the same way, and a run is not spent in SQLite's file locks.
void prepare() {
  static const bool prepared = [] {
    char root[] = "/tmp/nivora-service-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(root) != nullptr, "no temporary directory");
    const std::filesystem::path base(root);
    std::filesystem::create_directories(base / "groups");
    std::filesystem::create_directories(base / "tmp");
    setenv("NIVORA_APP_GROUPS_DIR", (base / "groups").c_str(), 1);
    setenv("TMPDIR", (base / "tmp").c_str(), 1);
    static platform::MemoryDefaultsEnv memory;
    static const platform::ScopedDefaultsEnv inMemory(memory);
    // Kept for the whole run: every input is served on 9 March 2024.
    static const platform::Device::Override device(*platform::parseISO8601("2024-03-09T12:00:00Z"),
                                                   "UTC", "en_US");
    auto suite = platform::UserDefaults::open(nivora::push::PushAugmenterAppGroup());
    FUZZ_CHECK(suite.ok(), "the suite cannot be opened");
    const std::string days =
        json::Json::array(
            {nivora::push::encodeCalendarPushData({"2024-03-09", kRecordBody, kRecordImage})})
            .dump();
    FUZZ_CHECK(
        (*suite)->set(nivora::push::PushAugmenterSuiteKey::PushAugmenterSavedLocaleKey, "en").ok(),
        "the saved language cannot be stored");
    FUZZ_CHECK((*suite)
                   ->set(nivora::push::PushAugmenterSuiteKey::CalendarPush_DaysData,
                         platform::Data(days.begin(), days.end()))
                   .ok(),
               "the days cannot be stored");
    return true;
  }();
  (void)prepared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepare();
  const platform::Expected<json::Json> payload =
      json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!payload.ok() || !payload->is_object()) return 0;

  platform::MutableNotificationContent sent;
  sent.setTitle("Title as sent");
  sent.setBody("Body as sent");
  sent.setUserInfo(*payload);
  const platform::NotificationRequest request("fuzz", sent);
  const HTTPFault faults[] = {HTTPFault::none, HTTPFault::connectionRefused,
                              HTTPFault::serverError};
  const HTTPFault fault = faults[size % 3];
  const auto client = std::make_shared<platform::testing::FaultyHTTPClient>(fault);

  std::ostringstream output;
  std::vector<platform::NotificationContent> delivered;
  {
    const platform::StandardOutputRedirect redirect(output);
    nivora::push::NotificationService service(client);
    service.didReceive(request, [&](const platform::NotificationContent& content) {
      delivered.push_back(content);
    });
    service.serviceExtensionTimeWillExpire();  // after delivery: nothing more
  }
  const auto what = [&] { return printable(writtenJson(*payload)); };
  FUZZ_CHECK(delivered.size() == 1, "not exactly one delivery: " + what());
  const platform::NotificationContent& content = delivered[0];
  FUZZ_CHECK(content.userInfo() == *payload, "the payload changed: " + what());

  std::istringstream lines(output.str());
  for (std::string line; std::getline(lines, line);)
    FUZZ_CHECK(line.starts_with("Error downloading image: ") || line.starts_with("error "),
               "an unexpected log line: " + printable(line));

  const std::optional<std::string> category = text(*payload, "category");
  if (!category) {
    FUZZ_CHECK(content == request.content(), "changed without a category: " + what());
    FUZZ_CHECK(client->requests().empty(), "a download without a category: " + what());
    return 0;
  }
  std::string title = text(*payload, "t_en").value_or("Title as sent");
  std::replace(title.begin(), title.end(), '\n', ' ');
  FUZZ_CHECK(content.title() == title, "wrong title: " + what());

  const bool calendar = *category == "calendar_activity";
  const std::string body = calendar ? kRecordBody : text(*payload, "b_en").value_or("Body as sent");
  FUZZ_CHECK(content.body() == body, "wrong body: " + what());

  std::optional<platform::URL> address;
  if (calendar) {
    address = platform::URL::parse(kRecordImage);
  } else if (const std::optional<std::string> image = text(*payload, "image_url")) {
    address = platform::URL::parse(*image);
  }
  const std::vector<platform::URL> requests = client->requests();
  FUZZ_CHECK(requests.size() == (address ? 1u : 0u), "wrong number of downloads: " + what());
  if (address) FUZZ_CHECK(requests[0] == *address, "the wrong address was fetched: " + what());

  const auto& attachments = content.attachments();
  if (fault == HTTPFault::none && address) {
    FUZZ_CHECK(attachments.size() == 1 && attachments[0].identifier() == "image.png",
               "no picture after a successful download: " + what());
    // Each attachment has a directory of its own: remove it so runs do not fill the disk.
    const std::optional<std::filesystem::path> file = platform::filePath(attachments[0].url());
    FUZZ_CHECK(file.has_value(), "an attachment that is no file: " + what());
    std::error_code ignored;
    std::filesystem::remove_all(file->parent_path(), ignored);
  } else {
    FUZZ_CHECK(attachments.empty(), "a picture without a successful download: " + what());
  }
  return 0;
}
