#include "PushAugmenter/NotificationService.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "PushAugmenter/TestEnvironment.h"
#include "platform/net/Cancellation.h"
#include "platform/net/testing/FaultyHTTPClient.h"

namespace nivora::push {
namespace {

using platform::json::Json;

using platform::MutableNotificationContent;
using platform::NotificationContent;
using platform::NotificationRequest;

// Every content handed to one handler, from any thread.
class Deliveries {
 public:
  platform::NotificationServiceExtension::ContentHandler handler() {
    return [this](const NotificationContent& content) {
      std::lock_guard lock(mutex_);
      contents_.push_back(content);
    };
  }
  std::vector<NotificationContent> contents() const {
    std::lock_guard lock(mutex_);
    return contents_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<NotificationContent> contents_;
};

class NotificationServiceTest : public testing::PushAugmenterTest {
 protected:
  // Runs one request through a fresh service and gives what the handler received.
  std::vector<NotificationContent> receive(const NotificationRequest& request) {
    NotificationService service(platform::HTTPClient::shared().value());
    Deliveries deliveries;
    service.didReceive(request, deliveries.handler());
    return deliveries.contents();
  }

  static NotificationContent edited(const NotificationRequest& request, std::string title,
                                    std::string body) {
    MutableNotificationContent content = request.content().mutableCopy();
    content.setTitle(std::move(title));
    content.setBody(std::move(body));
    return content;
  }
};

TEST_F(NotificationServiceTest, PayloadKeysLocaliseTheNotification) {
  const struct {
    const char* name;
    std::optional<std::string> saved;  // the main app's saved language
    const char* locale;                // the device's
    Json payload;
    bool asArrived;
    std::string title;
    std::string body;
  } cases[] = {
      {"forecast in the saved language",
       "en",
       "de_DE",
       {{"category", "forecast"},
        {"t_en", "Full moon\ntonight"},
        {"b_en", "Look up"},
        {"t_de", "Vollmond"}},
       false,
       "Full moon tonight",
       "Look up"},
      {"saved de, only t_en",
       "de",
       "en_US",
       {{"category", "forecast"}, {"t_en", "Hello"}, {"b_en", "Body"}},
       false,
       "Title as sent",
       "Body as sent"},
      {"nothing saved: the device's fr",
       std::nullopt,
       "fr_FR",
       {{"category", "meditation"}, {"t_fr", "Bonjour"}, {"b_fr", "Corps"}, {"t_en", "Hello"}},
       false,
       "Bonjour",
       "Corps"},
      {"the saved text unchanged",
       "pt-BR",
       "en_US",
       {{"category", "forecast"}, {"t_pt-BR", "Olá"}, {"t_pt", "no"}, {"t_en", "no"}},
       false,
       "Olá",
       "Body as sent"},
      {"Forecast with a capital",
       std::nullopt,
       "en_US",
       {{"category", "Forecast"}, {"t_en", "A"}, {"b_en", "B"}},
       false,
       "A",
       "B"},
      {"weather",
       std::nullopt,
       "en_US",
       {{"category", "weather"}, {"t_en", "A"}, {"b_en", "B"}},
       false,
       "A",
       "B"},
      {"an empty category",
       std::nullopt,
       "en_US",
       {{"category", ""}, {"t_en", "A"}, {"b_en", "B"}},
       false,
       "A",
       "B"},
      {"unregistered",
       std::nullopt,
       "en_US",
       {{"category", "unregistered"}, {"t_en", "A"}, {"b_en", "B\nC"}},
       false,
       "A",
       "B\nC"},
      {"only line feeds become spaces",
       std::nullopt,
       "en_US",
       {{"category", "forecast"}, {"t_en", "a\r\nb\n\nc\td"}},
       false,
       "a\r b  c\td",
       "Body as sent"},
      {"texts of another kind count as absent",
       std::nullopt,
       "en_US",
       {{"category", "forecast"}, {"t_en", 5}, {"b_en", Json::array({"x"})}},
       false,
       "Title as sent",
       "Body as sent"},
      {"an image_url that is no URL",
       std::nullopt,
       "en_US",
       {{"category", "forecast"}, {"t_en", "A"}, {"image_url", "not a url"}},
       false,
       "A",
       "Body as sent"},
      {"no category", std::nullopt, "en_US", {{"t_en", "A"}, {"b_en", "B"}}, true, "", ""},
      {"a category that is a number",
       std::nullopt,
       "en_US",
       {{"category", 3}, {"t_en", "A"}},
       true,
       "",
       ""},
      {"calendar_activity without a stored day",
       std::nullopt,
       "en_US",
       {{"category", "calendar_activity"}, {"t_en", "A"}, {"b_en", "B"}},
       true,
       "",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.saved) {
      put(PushAugmenterSuiteKey::PushAugmenterSavedLocaleKey, *c.saved);
    } else {
      put(PushAugmenterSuiteKey::PushAugmenterSavedLocaleKey, int64_t{1});  // not a text
    }
    platform::Device::Override device(platform::Device::now(), "UTC", c.locale);
    const NotificationRequest request = this->request(c.payload);
    const std::vector<NotificationContent> delivered = receive(request);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], c.asArrived ? request.content() : edited(request, c.title, c.body));
  }
  EXPECT_TRUE(logLines().empty()) << output_.str();
  EXPECT_TRUE(temporaryFolders().empty());
}

TEST_F(NotificationServiceTest, APictureFromThePayloadIsAttachedOrTheFailureLogged) {
  // The notification arrives with an attachment of its own: replaced on success, kept otherwise.
  const std::filesystem::path earlierFile = groups_.path() / "earlier.png";
  std::ofstream(earlierFile) << "earlier";
  const auto earlier =
      platform::NotificationAttachment::make("earlier", *platform::fileURL(earlierFile)).value();
  const struct {
    std::string address;
    std::string logLine;  // "" when the picture is attached
  } cases[] = {
      {server_.url("/picture.png"), ""},
      {server_.url("/moved.png"), ""},
      {server_.url("/missing.png"), "Error downloading image: HTTP status 404"},
      {server_.url("/to-file.png"), "Error downloading image: Protocol \"file\""},
      {"file:///etc/hosts", "Error downloading image: unsupported URL scheme \"file\""},
      {"ftp://127.0.0.1/picture.png", "Error downloading image: unsupported URL scheme \"ftp\""},
      {"data:image/png;base64,iVBORw0KGgo=",
       "Error downloading image: unsupported URL scheme \"data\""},
      {"picture.png", "Error downloading image: not an absolute URL"},
      {"http://picture.invalid/moon.png",
       "Error downloading image: Could not resolve host: picture.invalid"},
      // A line feed from the payload cannot split the log line.
      {"http://moon%0Aphase.invalid/x.png",
       "Error downloading image: Could not resolve host: moon phase.invalid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    output_.str("");
    const size_t foldersBefore = temporaryFolders().size();
    MutableNotificationContent content =
        request({{"category", "forecast"}, {"t_en", "T"}, {"b_en", "B"}, {"image_url", c.address}})
            .content()
            .mutableCopy();
    content.setAttachments({earlier});
    const std::vector<NotificationContent> delivered =
        receive(NotificationRequest("request-1", content));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].title(), "T");
    EXPECT_EQ(delivered[0].body(), "B");
    const auto& attachments = delivered[0].attachments();
    ASSERT_EQ(attachments.size(), 1u);
    if (c.logLine.empty()) {
      EXPECT_TRUE(logLines().empty()) << output_.str();
      EXPECT_EQ(attachments[0].identifier(), "image.png");
      const std::filesystem::path file = *platform::filePath(attachments[0].url());
      std::ifstream in(file, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), picture_);
      EXPECT_EQ(temporaryFolders().size(), foldersBefore + 1);
    } else {
      ASSERT_EQ(logLines().size(), 1u);
      EXPECT_EQ(logLines()[0].rfind(c.logLine, 0), 0u) << logLines()[0];
      EXPECT_EQ(attachments[0], earlier);
      EXPECT_EQ(temporaryFolders().size(), foldersBefore);
    }
  }
}

TEST_F(NotificationServiceTest, CalendarNotificationsTakeTodaysRecord) {
  put(PushAugmenterSuiteKey::PushAugmenterSavedLocaleKey, "en");
  putDays({{"2024-03-08", "Yesterday", server_.url("/missing.png")},
           {"2024-03-09", "B1", server_.url("/picture.png")},
           {"2024-03-09", "B2", server_.url("/missing.png")}});
  const NotificationRequest request = this->request({{"category", "calendar_activity"},
                                                     {"t_en", "Moon\nday"},
                                                     {"b_en", "not for calendars"},
                                                     {"image_url", server_.url("/missing.png")}});
  const std::vector<NotificationContent> delivered = receive(request);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].title(), "Moon day");
  EXPECT_EQ(delivered[0].body(), "B1");
  ASSERT_EQ(delivered[0].attachments().size(), 1u);
  EXPECT_EQ(delivered[0].attachments()[0].identifier(), "image.png");
  EXPECT_EQ(server_.requestCount("/missing.png"), 0);
  EXPECT_TRUE(logLines().empty()) << output_.str();
}

TEST_F(NotificationServiceTest, ACalendarRecordsPictureMayFailWithoutLosingItsBody) {
  const struct {
    std::string imageUrl;
    std::vector<std::string> log;
  } cases[] = {
      {"not a url", {}},
      {server_.url("/missing.png"), {"Error downloading image: HTTP status 404"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.imageUrl);
    output_.str("");
    putDays({{"2024-03-09", "Today's body", c.imageUrl}});
    const NotificationRequest request =
        this->request({{"category", "calendar_activity"}, {"t_en", "Title"}});
    const std::vector<NotificationContent> delivered = receive(request);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], edited(request, "Title", "Today's body"));
    EXPECT_EQ(logLines(), c.log);
  }
}

TEST_F(NotificationServiceTest, TwoRequestsInARowGetTwoFolders) {
  NotificationService service(platform::HTTPClient::shared().value());
  Deliveries deliveries;
  for (int i = 0; i < 2; ++i)
    service.didReceive(
        request({{"category", "forecast"}, {"image_url", server_.url("/picture.png")}}),
        deliveries.handler());
  const std::vector<NotificationContent> delivered = deliveries.contents();
  ASSERT_EQ(delivered.size(), 2u);
  ASSERT_EQ(delivered[0].attachments().size(), 1u);
  ASSERT_EQ(delivered[1].attachments().size(), 1u);
  const auto first = *platform::filePath(delivered[0].attachments()[0].url());
  const auto second = *platform::filePath(delivered[1].attachments()[0].url());
  EXPECT_NE(first.parent_path(), second.parent_path());
  EXPECT_EQ(first.filename(), "image.png");
  EXPECT_EQ(second.filename(), "image.png");
  EXPECT_EQ(temporaryFolders().size(), 2u);
}

// The platform ends the budget while didReceive waits for a server that never answers: the
// working copy is delivered then, and the end of didReceive delivers nothing more.
TEST_F(NotificationServiceTest, TheBudgetsEndDeliversTheWorkingCopyExactlyOnce) {
  putDays({{"2024-03-09", "Record body", server_.url("/silent.png")}});
  const struct {
    const char* name;
    Json payload;
    std::string title;
    std::string body;
  } cases[] = {
      {"general",
       {{"category", "forecast"},
        {"t_en", "T"},
        {"b_en", "B"},
        {"image_url", server_.url("/silent.png")}},
       "T",
       "B"},
      {"calendar", {{"category", "calendar_activity"}, {"t_en", "T"}}, "T", "Record body"},
  };
  int stalled = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    output_.str("");
    NotificationService service(platform::HTTPClient::shared().value());
    Deliveries deliveries;
    const NotificationRequest request = this->request(c.payload);
    const platform::CancellationToken budget;
    std::thread platformThread([&] {
      const platform::CancellationScope scope(budget);
      service.didReceive(request, deliveries.handler());
    });
    ASSERT_TRUE(server_.waitForRequests("/silent.png", ++stalled));
    service.serviceExtensionTimeWillExpire();
    EXPECT_EQ(deliveries.contents(),
              std::vector<NotificationContent>{edited(request, c.title, c.body)});
    budget.cancel();  // the platform abandons the download
    platformThread.join();
    service.serviceExtensionTimeWillExpire();
    EXPECT_EQ(deliveries.contents().size(), 1u);
    EXPECT_EQ(logLines(), std::vector<std::string>{"Error downloading image: cancelled"});
  }
}

TEST_F(NotificationServiceTest, TheBudgetsEndWithoutAnOutstandingHandlerDoesNothing) {
  NotificationService service(platform::HTTPClient::shared().value());
  service.serviceExtensionTimeWillExpire();  // no request yet
  Deliveries deliveries;
  service.didReceive(request({{"category", "forecast"}}), deliveries.handler());
  service.serviceExtensionTimeWillExpire();  // already delivered
  service.didReceive(request({}), deliveries.handler());
  service.serviceExtensionTimeWillExpire();  // delivered as it arrived
  EXPECT_EQ(deliveries.contents().size(), 2u);
}

// A request whose picture arrives only after the next request began must neither attach it to
// the next request's content nor deliver that content early.
TEST_F(NotificationServiceTest, ARequestStillDownloadingCannotTouchTheNextOne) {
  server_.stall("/held.png");
  NotificationService service(platform::HTTPClient::shared().value());
  Deliveries first, second;
  const platform::CancellationToken firstBudget, secondBudget;
  const NotificationRequest late = request(
      {{"category", "forecast"}, {"t_en", "First"}, {"image_url", server_.url("/held.png")}});
  std::thread firstThread([&] {
    const platform::CancellationScope scope(firstBudget);
    service.didReceive(late, first.handler());
  });
  ASSERT_TRUE(server_.waitForRequests("/held.png", 1));
  service.serviceExtensionTimeWillExpire();  // the first request's budget ends

  const NotificationRequest next = request(
      {{"category", "forecast"}, {"b_en", "Second"}, {"image_url", server_.url("/silent.png")}});
  std::thread secondThread([&] {
    const platform::CancellationScope scope(secondBudget);
    service.didReceive(next, second.handler());
  });
  ASSERT_TRUE(server_.waitForRequests("/silent.png", 1));
  server_.serve("/held.png", 200, picture_, "image/png");  // the first picture arrives now
  firstThread.join();
  EXPECT_TRUE(second.contents().empty());

  service.serviceExtensionTimeWillExpire();  // the second request's budget ends
  secondBudget.cancel();
  secondThread.join();
  EXPECT_EQ(first.contents(),
            std::vector<NotificationContent>{edited(late, "First", "Body as sent")});
  EXPECT_EQ(second.contents(),
            std::vector<NotificationContent>{edited(next, "Title as sent", "Second")});
}

// How the service behaves on each way a picture download can fail, on both paths that download.
// The notification keeps the texts set so far, the failure is logged once, nothing is left in the
// temporary directory, and the handler is called exactly once; a slow server holds the request
// until the budget ends, which delivers the working copy then.
TEST_F(NotificationServiceTest, EveryDownloadFaultDeliversTheTextsWithoutAPicture) {
  using platform::testing::HTTPFault;
  putDays({{"2024-03-09", "Record body", "http://pictures.example/day.png"}});
  const struct {
    HTTPFault fault;
    std::string logLine;  // "" when the picture is attached
  } faults[] = {
      {HTTPFault::none, ""},
      {HTTPFault::connectionRefused,
       "Error downloading image: Failed to connect to pictures.example: Connection refused"},
      {HTTPFault::resetMidBody, "Error downloading image: Recv failure: Connection reset by peer"},
      {HTTPFault::slow, "Error downloading image: cancelled"},
      {HTTPFault::serverError, "Error downloading image: HTTP status 503"},
      {HTTPFault::truncatedBody,
       "Error downloading image: transfer closed with 7 bytes remaining to read"},
      {HTTPFault::oversizedBody,
       "Error downloading image: the response is larger than 20971520 bytes"},
  };
  const struct {
    const char* name;
    Json payload;
    std::string body;
  } paths[] = {
      {"general",
       {{"category", "forecast"},
        {"t_en", "T"},
        {"b_en", "B"},
        {"image_url", "http://pictures.example/payload.png"}},
       "B"},
      {"calendar", {{"category", "calendar_activity"}, {"t_en", "T"}}, "Record body"},
  };
  for (const auto& path : paths) {
    for (const auto& f : faults) {
      SCOPED_TRACE(std::string(path.name) + " / fault " +
                   std::to_string(static_cast<int>(f.fault)));
      output_.str("");
      const auto client = std::make_shared<platform::testing::FaultyHTTPClient>(f.fault);
      NotificationService service(client);
      Deliveries deliveries;
      const NotificationRequest request = this->request(path.payload);
      const platform::CancellationToken budget;
      std::thread platformThread([&] {
        const platform::CancellationScope scope(budget);
        service.didReceive(request, deliveries.handler());
      });
      if (f.fault == HTTPFault::slow) {
        client->waitForRequests(1);
        service.serviceExtensionTimeWillExpire();
        EXPECT_EQ(deliveries.contents().size(), 1u);  // before the download gave up
        budget.cancel();
      }
      platformThread.join();
      service.serviceExtensionTimeWillExpire();  // comes too late: delivers nothing more

      const std::vector<NotificationContent> delivered = deliveries.contents();
      ASSERT_EQ(delivered.size(), 1u);
      EXPECT_EQ(delivered[0].title(), "T");
      EXPECT_EQ(delivered[0].body(), path.body);
      EXPECT_EQ(client->requests().size(), 1u);
      if (f.logLine.empty()) {
        EXPECT_TRUE(logLines().empty()) << output_.str();
        ASSERT_EQ(delivered[0].attachments().size(), 1u);
        std::ifstream in(*platform::filePath(delivered[0].attachments()[0].url()),
                         std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PICTURE-BYTES");
        std::filesystem::remove_all(temporaryFolders().at(0));
      } else {
        EXPECT_EQ(logLines(), std::vector<std::string>{f.logLine});
        EXPECT_TRUE(delivered[0].attachments().empty());
      }
      EXPECT_TRUE(temporaryFolders().empty());
    }
  }
}

}  // namespace
}  // namespace nivora::push
