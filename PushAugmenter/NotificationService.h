#pragma once
// The notification service, PushAugmenter's principal class: it localises each incoming remote
// notification from keys of its payload, fills calendar notifications with today's day record and
// attaches a picture, then hands the content to the platform.
//
// Payload keys (texts only; a value of any other kind counts as absent): "category" (the
// notification type; without it the notification is delivered as it arrived), "t_<language>"
// (the title, line feeds turned into spaces), "b_<language>" (the body, general path) and
// "image_url" (a picture, general path). Calendar notifications take body and picture from
// today's record; without one they are delivered as they arrived.
//
// Threads: didReceive works synchronously on the platform's thread, the picture download
// included; serviceExtensionTimeWillExpire may come from another thread meanwhile and then
// delivers the working copy as it stands. A lock guards the working state, and each request's
// handler is called exactly once: whatever comes second (the end of didReceive after the budget
// ran out, or the budget after didReceive delivered) delivers nothing. A new request replaces the
// handler and the working copy; a request still running when the next one arrives can no longer
// edit or deliver anything.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/URL.h"
#include "platform/net/HTTPClient.h"
#include "platform/notifications/NotificationServiceExtension.h"

namespace nivora::push {

class NotificationService final : public platform::NotificationServiceExtension {
 public:
  // Pictures are downloaded through `client`; the program's entry point passes the process's.
  explicit NotificationService(std::shared_ptr<platform::HTTPClient> client);

  void didReceive(const platform::NotificationRequest& request,
                  ContentHandler contentHandler) override;
  void serviceExtensionTimeWillExpire() override;

 private:
  // The calendar path: body and picture from today's record. False when there is no record.
  bool applyCalendarDay(uint64_t request);
  // The image attachment step: on success the picture becomes the only attachment.
  void attachImage(uint64_t request, const platform::URL& url);

  // Applies `edit` to the working copy while `request` is the current request.
  template <typename Edit>
  void editBestAttempt(uint64_t request, Edit&& edit);
  // Hands `content` (or, without it, the working copy) to the handler unless `request` is no
  // longer current or its handler has been called.
  void deliver(uint64_t request, const platform::NotificationContent* content);

  const std::shared_ptr<platform::HTTPClient> client_;
  std::mutex mutex_;
  // The handler and working copy of the current request; neither is cleared after delivery.
  ContentHandler contentHandler_;
  std::optional<platform::MutableNotificationContent> bestAttemptContent_;
  uint64_t currentRequest_ = 0;  // counts the requests received
  bool handlerCalled_ = false;   // for the current request
};

}  // namespace nivora::push
