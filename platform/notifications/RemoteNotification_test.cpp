#include "platform/notifications/RemoteNotification.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/Date.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/TemporaryDirectory.h"

namespace platform {
namespace {

using json::Json;

class RemoteNotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    table("en", R"("greeting" = "Hello";
"moon_in_sign" = "Moon in %@";
"swapped" = "%2$@ before %1$@";
"percent" = "100%% %@";)");
    table("de", R"("greeting" = "Hallo";
"moon_in_sign" = "Mond im %@";)");
    options_.app = Bundle(folder_.path());
  }

  void table(const std::string& folder, const std::string& text) {
    std::filesystem::create_directories(folder_.path() / (folder + ".lproj"));
    std::ofstream(folder_.path() / (folder + ".lproj") / "Localizable.strings") << text;
  }

  Expected<RemoteNotification> make(const Json& payload, const std::string& locale = "en_US") {
    const Device::Override device(Date{0}, "UTC", locale);
    return remoteNotificationFromPayload(payload.dump(), options_);
  }

  ScopedTemporaryDirectory folder_;
  RemoteNotificationOptions options_;
};

TEST_F(RemoteNotificationTest, TheAlertIsResolvedAsTheOSShowsIt) {
  const struct {
    const char* name;
    Json alert;
    const char* locale;
    const char* title;
    const char* subtitle;
    const char* body;
  } cases[] = {
      {"a text is the body", "Tonight", "en_US", "", "", "Tonight"},
      {"plain texts", {{"title", "T"}, {"subtitle", "S"}, {"body", "B"}}, "en_US", "T", "S", "B"},
      {"keys win over the plain texts",
       {{"title", "T"},
        {"title-loc-key", "greeting"},
        {"body", "B"},
        {"loc-key", "moon_in_sign"},
        {"loc-args", {"Leo"}}},
       "en_US",
       "Hello",
       "",
       "Moon in Leo"},
      {"the device's language",
       {{"loc-key", "moon_in_sign"}, {"loc-args", {"Löwen"}}},
       "de_DE",
       "",
       "",
       "Mond im Löwen"},
      {"positional arguments",
       {{"subtitle-loc-key", "swapped"}, {"subtitle-loc-args", {"one", "two"}}},
       "en_US",
       "",
       "two before one",
       ""},
      {"a key the table lacks shows as itself",
       {{"title-loc-key", "no_such_key"}},
       "de_DE",
       "no_such_key",
       "",
       ""},
      {"a key only the other language has", {{"loc-key", "swapped"}}, "de_DE", "", "", "swapped"},
      {"a missing argument stays visible",
       {{"loc-key", "moon_in_sign"}},
       "en_US",
       "",
       "",
       "Moon in %@"},
      {"arguments without their key are ignored",
       {{"body", "B"}, {"loc-args", {"x"}}},
       "en_US",
       "",
       "",
       "B"},
      {"formatting without arguments",
       {{"loc-key", "percent"}, {"loc-args", {"sure"}}},
       "en_US",
       "",
       "",
       "100% sure"},
      {"null members count as absent",
       {{"title", nullptr}, {"loc-key", nullptr}, {"body", "B"}},
       "en_US",
       "",
       "",
       "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Expected<RemoteNotification> made = make({{"aps", {{"alert", c.alert}}}}, c.locale);
    ASSERT_TRUE(made.ok()) << made.error();
    const NotificationContent& content = made->request.content();
    EXPECT_EQ(content.title(), c.title);
    EXPECT_EQ(content.subtitle(), c.subtitle);
    EXPECT_EQ(content.body(), c.body);
    EXPECT_TRUE(made->hasAlert);
  }
}

TEST_F(RemoteNotificationTest, ApsMembersBecomeTheContentAndThePayloadItsUserInfo) {
  const Json payload = {{"aps",
                         {{"alert", "Hi"},
                          {"category", "moon"},
                          {"thread-id", "moons"},
                          {"badge", 3},
                          {"sound", {{"critical", 1}, {"name", "bell.caf"}, {"volume", 0.5}}},
                          {"content-available", 1}}},
                        {"category", "forecast"},
                        {"image", "https://example.com/a.png"}};
  options_.identifier = "given";
  const Expected<RemoteNotification> made = make(payload);
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(made->request.identifier(), "given");
  const NotificationContent& content = made->request.content();
  EXPECT_EQ(content.categoryIdentifier(), "moon");
  EXPECT_EQ(content.threadIdentifier(), "moons");
  EXPECT_EQ(content.badge(), 3);
  EXPECT_EQ(content.sound(), (NotificationSound{"bell.caf", true, 0.5}));
  EXPECT_EQ(content.userInfo().dump(), payload.dump());
  EXPECT_TRUE(content.attachments().empty());

  const Expected<RemoteNotification> bare = make({{"aps", {{"sound", "default"}}}});
  ASSERT_TRUE(bare.ok()) << bare.error();
  EXPECT_EQ(bare->request.content().sound(), (NotificationSound{"default", false, 1}));
  EXPECT_EQ(bare->request.content().badge(), std::nullopt);
  EXPECT_EQ(bare->request.content().categoryIdentifier(), "");
}

TEST_F(RemoteNotificationTest, EveryNotificationGetsAFreshIdentifier) {
  const Json payload = {{"aps", {{"alert", "Hi"}}}};
  const Expected<RemoteNotification> first = make(payload);
  const Expected<RemoteNotification> second = make(payload);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first->request.identifier().size(), 36u);
  EXPECT_NE(first->request.identifier(), second->request.identifier());
}

TEST_F(RemoteNotificationTest, TheServiceExtensionRunsOnlyForAMutableAlert) {
  const struct {
    Json aps;
    bool runs;
    const char* why;
  } cases[] = {
      {{{"alert", "Hi"}, {"mutable-content", 1}}, true, ""},
      {{{"alert", {{"title", "Hi"}}}, {"mutable-content", 1.0}}, true, ""},
      {{{"alert", "Hi"}}, false, "aps.mutable-content is not 1"},
      {{{"alert", "Hi"}, {"mutable-content", 0}}, false, "aps.mutable-content is not 1"},
      {{{"alert", "Hi"}, {"mutable-content", 2}}, false, "aps.mutable-content is not 1"},
      {{{"badge", 1}, {"mutable-content", 1}}, false, "aps has no alert"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.aps.dump());
    const Expected<RemoteNotification> made = make({{"aps", c.aps}});
    ASSERT_TRUE(made.ok()) << made.error();
    EXPECT_EQ(made->runsServiceExtension(), c.runs);
    EXPECT_EQ(made->withoutServiceExtension().starts_with(c.why), true)
        << made->withoutServiceExtension();
    EXPECT_EQ(made->withoutServiceExtension().empty(), c.runs);
  }
}

TEST_F(RemoteNotificationTest, WhatThePushServiceOrTheOSRefusesSaysWhatWasExpected) {
  const std::pair<std::string, const char*> failures[] = {
      {"{", "payload: malformed JSON"},
      {"[]", "payload: expected an object, found array"},
      {R"({"alert":"Hi"})", "payload.aps: missing; expected an object"},
      {R"({"aps":"Hi"})", "payload.aps: expected an object, found string"},
      {R"({"aps":null})", "payload.aps: expected an object, found null"},
      {R"({"aps":{"alert":5}})", "payload.aps.alert: expected a string or an object, found number"},
      {R"({"aps":{"alert":["Hi"]}})", "payload.aps.alert: expected a string or an object"},
      {R"({"aps":{"alert":{"title":5}}})", "payload.aps.alert.title: expected a string"},
      {R"({"aps":{"alert":{"subtitle":true}}})", "payload.aps.alert.subtitle: expected a string"},
      {R"({"aps":{"alert":{"loc-key":{}}}})", "payload.aps.alert.loc-key: expected a string"},
      {R"({"aps":{"alert":{"loc-key":"k","loc-args":"Leo"}}})",
       "payload.aps.alert.loc-args: expected an array of strings, found string"},
      {R"({"aps":{"alert":{"title-loc-key":"k","title-loc-args":["a",2]}}})",
       "payload.aps.alert.title-loc-args[1]: expected a string, found number"},
      {R"({"aps":{"badge":"3"}})", "payload.aps.badge: expected an integer"},
      {R"({"aps":{"badge":1.5}})", "payload.aps.badge: expected an integer"},
      {R"({"aps":{"badge":-1}})", "payload.aps.badge: expected a whole number of 0 or more"},
      {R"({"aps":{"mutable-content":"1"}})", "payload.aps.mutable-content: expected a number"},
      {R"({"aps":{"mutable-content":true}})", "payload.aps.mutable-content: expected a number"},
      {R"({"aps":{"category":5}})", "payload.aps.category: expected a string"},
      {R"({"aps":{"thread-id":[]}})", "payload.aps.thread-id: expected a string"},
      {R"({"aps":{"sound":5}})", "payload.aps.sound: expected a string or an object"},
      {R"({"aps":{"sound":{}}})", "payload.aps.sound.name: missing"},
      {R"({"aps":{"sound":{"name":"a","volume":2}}})",
       "payload.aps.sound.volume: expected a number from 0 to 1, found 2"},
      {R"({"aps":{"sound":{"name":"a","critical":2}}})",
       "payload.aps.sound.critical: expected 0 or 1, found 2"},
      {R"({"aps":{"sound":{"name":"a","critical":"yes"}}})",
       "payload.aps.sound.critical: expected a number"},
  };
  for (const auto& [text, errorPart] : failures) {
    SCOPED_TRACE(text);
    const Expected<RemoteNotification> made = remoteNotificationFromPayload(text, options_);
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().find(errorPart), 0u) << made.error();
  }
}

TEST_F(RemoteNotificationTest, ThePushServicesLimitIsFourKilobytes) {
  // {"aps":{"alert":"xxx…"}} of exactly the limit, then one byte more.
  const std::string frame = R"({"aps":{"alert":""}})";
  const std::string atLimit = R"({"aps":{"alert":")" +
                              std::string(kMaxRemoteNotificationBytes - frame.size(), 'x') +
                              R"("}})";
  ASSERT_EQ(atLimit.size(), 4096u);
  EXPECT_TRUE(remoteNotificationFromPayload(atLimit, options_).ok());
  const Expected<RemoteNotification> over = remoteNotificationFromPayload(atLimit + " ", options_);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(),
            "the payload is 4097 bytes, larger than 4096 bytes, the push service's limit for a "
            "payload");

  // Read from a stream or a file: reading stops at the limit.
  std::istringstream in(atLimit + std::string(1 << 20, ' '));
  const Expected<RemoteNotification> piped = readRemoteNotification("-", in, options_);
  ASSERT_FALSE(piped.ok());
  EXPECT_EQ(piped.error(),
            "the payload on standard input is larger than 4096 bytes, the push service's limit "
            "for a payload");
  const std::filesystem::path file = folder_.path() / "payload.json";
  std::ofstream(file) << atLimit;
  std::istringstream unused;
  EXPECT_TRUE(readRemoteNotification(file.string(), unused, options_).ok());
  const Expected<RemoteNotification> missing =
      readRemoteNotification((folder_.path() / "none.json").string(), unused, options_);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(),
            "cannot open the payload file " + (folder_.path() / "none.json").string());
}

}  // namespace
}  // namespace platform
