#pragma once
// Test fixture: for one test, a fresh app-group root and temporary directory, the device, a
// loopback server with a picture, and the process's standard output captured. Tests only.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "PushAugmenter/CalendarPushData.h"
#include "PushAugmenter/PushAugmenterSuite.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/net/testing/LoopbackServer.h"
#include "platform/notifications/NotificationRequest.h"
#include "platform/notifications/StandardOutput.h"
#include "platform/testing/TestSupport.h"

namespace nivora::push::testing {

using platform::json::Json;

class PushAugmenterTest : public ::testing::Test {
 protected:
  // A picture's bytes: every byte value, zeros included.
  static std::string pictureBytes() {
    std::string bytes;
    for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 7) % 256);
    return bytes;
  }

  void SetUp() override {
    ASSERT_TRUE(groups_.ok() && temporary_.ok() && server_.ok());
    server_.serve("/picture.png", 200, picture_, "image/png");
    server_.serve("/missing.png", 404, "<html>no such picture</html>", "text/html");
    server_.redirect("/moved.png", "/picture.png");
    server_.redirect("/to-file.png", "file:///etc/hosts");
    server_.stall("/silent.png");
  }

  void put(std::string_view key, const platform::PropertyListValue& value) {
    platform::testing::put(platform::UserDefaults::open(PushAugmenterAppGroup()), key, value);
  }
  void putDaysJson(const std::string& json) {
    put(PushAugmenterSuiteKey::CalendarPush_DaysData, platform::testing::jsonData(json));
  }
  void putDays(const std::vector<CalendarPushData>& days) {
    Json list = Json::array();
    for (const CalendarPushData& day : days) list.push_back(encodeCalendarPushData(day));
    putDaysJson(list.dump());
  }

  // A request as the platform hands it over: texts of its own and the payload.
  static platform::NotificationRequest request(Json userInfo) {
    platform::MutableNotificationContent content;
    content.setTitle("Title as sent");
    content.setBody("Body as sent");
    content.setUserInfo(std::move(userInfo));
    return platform::NotificationRequest("request-1", content);
  }

  // The lines written to standard output so far.
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    std::istringstream in(output_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The folders made inside the temporary directory.
  std::vector<std::filesystem::path> temporaryFolders() const {
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(temporary_.path()))
      folders.push_back(entry.path());
    return folders;
  }

  const std::string picture_ = pictureBytes();
  platform::testing::ScopedAppGroups groups_{"push-groups"};
  platform::ScopedTemporaryDirectory temporary_{"push-tmp"};
  platform::ScopedEnvironment tmpdirVariable_{"TMPDIR", temporary_.path().c_str()};
  platform::testing::LoopbackServer server_;
  std::ostringstream output_;
  platform::StandardOutputRedirect redirect_{output_};
  platform::Device::Override device_{*platform::parseISO8601("2024-03-09T12:00:00Z"), "UTC",
                                     "en_US"};
};

}  // namespace nivora::push::testing
