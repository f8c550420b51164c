#include "PushAugmenter/NotificationService.h"

#include <algorithm>
#include <string>

#include "PushAugmenter/CalendarPushData.h"
#include "PushAugmenter/ImageAttachment.h"
#include "PushAugmenter/PushAugmenterSuite.h"
#include "PushAugmenter/RNotificationType.h"

namespace nivora::push {
namespace {

// The payload's text under `key`; none when it is absent or not a text.
std::optional<std::string> payloadText(const platform::json::Json& payload,
                                       const std::string& key) {
  const auto found = payload.find(key);
  if (found == payload.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

NotificationService::NotificationService(std::shared_ptr<platform::HTTPClient> client)
    : client_(std::move(client)) {}

void NotificationService::didReceive(const platform::NotificationRequest& request,
                                     ContentHandler contentHandler) {
  const platform::NotificationContent& arrived = request.content();
  uint64_t current = 0;
  {
    std::lock_guard lock(mutex_);
    current = ++currentRequest_;
    handlerCalled_ = false;
    contentHandler_ = std::move(contentHandler);
    // The platform's copy of a content is always a mutable content.
    bestAttemptContent_ = arrived.mutableCopy();
  }
  // The working copy's payload is the one that arrived; it is never edited.
  const platform::json::Json& payload = arrived.userInfo();
  const std::optional<std::string> category = payloadText(payload, "category");
  if (!category) return deliver(current, &arrived);

  const std::string language = savedLanguageCode();
  if (std::optional<std::string> title = payloadText(payload, "t_" + language)) {
    std::replace(title->begin(), title->end(), '\n', ' ');
    editBestAttempt(current, [&](auto& content) { content.setTitle(std::move(*title)); });
  }

  if (RNotificationTypeFromRawValue(*category) == RNotificationType::calendar_activity) {
    // Without today's record even the localised title is dropped.
    if (!applyCalendarDay(current)) return deliver(current, &arrived);
    return deliver(current, nullptr);
  }

  if (std::optional<std::string> body = payloadText(payload, "b_" + language))
    editBestAttempt(current, [&](auto& content) { content.setBody(std::move(*body)); });
  if (const std::optional<std::string> address = payloadText(payload, "image_url")) {
    if (const std::optional<platform::URL> url = platform::URL::parse(*address))
      attachImage(current, *url);
  }
  deliver(current, nullptr);
}

void NotificationService::serviceExtensionTimeWillExpire() {
  uint64_t current = 0;
  {
    std::lock_guard lock(mutex_);
    current = currentRequest_;
  }
  deliver(current, nullptr);
}

bool NotificationService::applyCalendarDay(uint64_t request) {
  std::optional<CalendarPushData> today = todayCalendarPushData();
  if (!today) return false;
  editBestAttempt(request, [&](auto& content) { content.setBody(std::move(today->body)); });
  if (const std::optional<platform::URL> url = platform::URL::parse(today->imageUrl))
    attachImage(request, *url);
  return true;
}

void NotificationService::attachImage(uint64_t request, const platform::URL& url) {
  // The download runs without the lock, so that the budget's end can deliver meanwhile.
  std::optional<platform::NotificationAttachment> attachment =
      downloadImageAttachment(*client_, url);
  if (!attachment) return;
  editBestAttempt(request,
                  [&](auto& content) { content.setAttachments({std::move(*attachment)}); });
}

template <typename Edit>
void NotificationService::editBestAttempt(uint64_t request, Edit&& edit) {
  std::lock_guard lock(mutex_);
  if (request == currentRequest_ && bestAttemptContent_) edit(*bestAttemptContent_);
}

void NotificationService::deliver(uint64_t request, const platform::NotificationContent* content) {
  ContentHandler handler;
  std::optional<platform::NotificationContent> delivered;
  {
    std::lock_guard lock(mutex_);
    if (request != currentRequest_ || handlerCalled_ || !contentHandler_) return;
    if (content == nullptr && !bestAttemptContent_) return;
    handlerCalled_ = true;
    handler = contentHandler_;
    delivered = content ? *content : platform::NotificationContent(*bestAttemptContent_);
  }
  handler(*delivered);
}

}  // namespace nivora::push
