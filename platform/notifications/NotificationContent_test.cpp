#include "platform/notifications/NotificationContent.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/TemporaryDirectory.h"
#include "platform/notifications/NotificationRequest.h"

namespace platform {
namespace {

using json::Json;

class NotificationContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    std::ofstream(picture_) << "png";
  }

  ScopedTemporaryDirectory folder_;
  const std::filesystem::path picture_ = folder_.path() / "a picture.png";
};

TEST_F(NotificationContentTest, FileURLsAndPathsTranslate) {
  const std::optional<URL> url = fileURL(picture_);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->absoluteString(), "file://" + folder_.path().string() + "/a%20picture.png");
  EXPECT_EQ(filePath(*url), picture_);
  EXPECT_EQ(filePath(*URL::parse("file://localhost/tmp/x.png")),
            std::filesystem::path("/tmp/x.png"));
  EXPECT_FALSE(fileURL("relative/x.png"));
  for (const char* other : {"http://host/tmp/x.png", "file://server/tmp/x.png", "x.png"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(filePath(*URL::parse(other)));
  }
}

TEST_F(NotificationContentTest, AttachmentsAreMadeOnlyOfExistingFiles) {
  const Expected<NotificationAttachment> made =
      NotificationAttachment::make("image.png", *fileURL(picture_));
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(made->identifier(), "image.png");
  EXPECT_EQ(made->options(), Json::object());

  const struct {
    std::string url;
    Json options;
    const char* errorPart;
  } failures[] = {
      {fileURL(folder_.path() / "missing.png")->absoluteString(), Json::object(), "does not exist"},
      {fileURL(folder_.path())->absoluteString(), Json::object(), "does not exist"},
      {"http://127.0.0.1/a.png", Json::object(), "not a file URL"},
      {fileURL(picture_)->absoluteString(), Json::array(), "not a dictionary"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.url);
    const Expected<NotificationAttachment> attachment =
        NotificationAttachment::make("image.png", *URL::parse(f.url), f.options);
    ASSERT_FALSE(attachment.ok());
    EXPECT_NE(attachment.error().find(f.errorPart), std::string::npos) << attachment.error();
  }
}

TEST_F(NotificationContentTest, RequestsRoundTripThroughJson) {
  const Json document = {
      {"identifier", "r-1"},
      {"content",
       {{"title", "Title"},
        {"subtitle", "Sub"},
        {"body", "Body"},
        {"categoryIdentifier", "cat"},
        {"userInfo", {{"z", 1}, {"category", "forecast"}, {"a", {{"nested", true}}}}},
        {"attachments", {{{"identifier", "one"}, {"url", fileURL(picture_)->absoluteString()}}}}}}};
  const Expected<NotificationRequest> request = decodeRequest(document);
  ASSERT_TRUE(request.ok()) << request.error();
  EXPECT_EQ(request->content().userInfo()["category"], "forecast");
  ASSERT_EQ(request->content().attachments().size(), 1u);
  EXPECT_EQ(request->content().attachments()[0].url(), *fileURL(picture_));
  EXPECT_EQ(encodeRequest(*request), document);
  EXPECT_EQ(encodeRequest(*request).dump(), document.dump());  // payload order kept
}

TEST_F(NotificationContentTest, ThreadBadgeAndSoundArePrintedOnlyWhenSet) {
  const Json document = {{"identifier", "r-2"},
                         {"content",
                          {{"title", "T"},
                           {"subtitle", ""},
                           {"body", ""},
                           {"categoryIdentifier", ""},
                           {"threadIdentifier", "moons"},
                           {"badge", 0},
                           {"sound", {{"name", "bell.caf"}, {"critical", true}, {"volume", 0.25}}},
                           {"userInfo", Json::object()},
                           {"attachments", Json::array()}}}};
  const Expected<NotificationRequest> request = decodeRequest(document);
  ASSERT_TRUE(request.ok()) << request.error();
  EXPECT_EQ(request->content().threadIdentifier(), "moons");
  EXPECT_EQ(request->content().badge(), 0);
  EXPECT_EQ(request->content().sound(), (NotificationSound{"bell.caf", true, 0.25}));
  EXPECT_EQ(encodeRequest(*request).dump(), document.dump());

  MutableNotificationContent plain;
  plain.setSound(NotificationSound{"default"});
  EXPECT_EQ(encodeContent(plain).dump(),
            R"({"title":"","subtitle":"","body":"","categoryIdentifier":"",)"
            R"("sound":{"name":"default","critical":false},"userInfo":{},"attachments":[]})");
  plain.setSound(std::nullopt);
  EXPECT_EQ(encodeContent(plain).dump(),
            R"({"title":"","subtitle":"","body":"","categoryIdentifier":"","userInfo":{},)"
            R"("attachments":[]})");
}

TEST_F(NotificationContentTest, AbsentMembersAreEmptyAndWrongTypesFail) {
  const Expected<NotificationRequest> bare = decodeRequest(Json::parse(R"({"identifier":"x",
      "content":{"title":null}})"));
  ASSERT_TRUE(bare.ok()) << bare.error();
  EXPECT_EQ(bare->content(), NotificationContent());
  EXPECT_EQ(bare->content().userInfo(), Json::object());

  const std::pair<const char*, const char*> failures[] = {
      {R"([])", "request: expected an object"},
      {R"({"content":{}})", "request.identifier: missing"},
      {R"({"identifier":"x"})", "request.content: missing"},
      {R"({"identifier":"x","content":[]})", "expected an object, found array"},
      {R"({"identifier":"x","content":{"title":5}})", "content.title"},
      {R"({"identifier":"x","content":{"userInfo":"category"}})", "content.userInfo"},
      {R"({"identifier":"x","content":{"attachments":{}}})", "content.attachments"},
      {R"({"identifier":"x","content":{"threadIdentifier":1}})", "content.threadIdentifier"},
      {R"({"identifier":"x","content":{"badge":"1"}})", "content.badge: expected an integer"},
      {R"({"identifier":"x","content":{"badge":-2}})", "content.badge: expected 0 or more"},
      {R"({"identifier":"x","content":{"sound":"default"}})", "content.sound: expected an object"},
      {R"({"identifier":"x","content":{"sound":{}}})", "content.sound.name: missing"},
      {R"({"identifier":"x","content":{"sound":{"name":"a","volume":-1}}})",
       "content.sound.volume: expected a number from 0 to 1"},
      {R"({"identifier":"x","content":{"attachments":[{"identifier":"a","url":"file:///no/such"}]}})",
       "does not exist"},
      {R"({"identifier":"x","content":{"attachments":[{"identifier":"a","url":"not a url"}]}})",
       "not a URL"},
  };
  for (const auto& [text, errorPart] : failures) {
    SCOPED_TRACE(text);
    const Expected<NotificationRequest> request = decodeRequest(Json::parse(text));
    ASSERT_FALSE(request.ok());
    EXPECT_NE(request.error().find(errorPart), std::string::npos) << request.error();
  }
}

TEST_F(NotificationContentTest, AMutableCopyIsIndependentOfItsOriginal) {
  MutableNotificationContent original;
  original.setTitle("T");
  original.setUserInfo(Json{{"k", "v"}});
  const NotificationContent arrived = original;
  MutableNotificationContent copy = arrived.mutableCopy();
  EXPECT_EQ(NotificationContent(copy), arrived);
  copy.setTitle("changed");
  copy.setUserInfo(Json::array());  // not a dictionary: empty
  copy.setAttachments({*NotificationAttachment::make("i", *fileURL(picture_))});
  EXPECT_EQ(arrived.title(), "T");
  EXPECT_TRUE(arrived.attachments().empty());
  EXPECT_EQ(copy.userInfo(), Json::object());
}

}  // namespace
}  // namespace platform
