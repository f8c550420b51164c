#include "platform/net/URLSession.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

namespace platform {

struct URLSessionDataTask::Core {
  std::shared_ptr<HTTPClient> client;
  std::optional<double> timeoutSeconds;
  size_t maxBodyBytes = kDefaultMaxBodyBytes;
  DispatchQueue* queue = nullptr;

  mutable std::mutex mutex;
  std::condition_variable finished;
  // Resumed tasks whose completion has not returned: the session keeps them alive.
  std::set<std::shared_ptr<URLSessionDataTask>> outstanding;
  // Tasks past their completion whose observer call has not returned yet.
  int notifying = 0;
  std::function<void()> observer;
};

namespace {

bool isFetchable(const URL& url) {
  std::string scheme = url.scheme();
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return scheme == "http" || scheme == "https";
}

}  // namespace

URLSessionDataTask::URLSessionDataTask(std::shared_ptr<Core> core, URL url,
                                       CompletionHandler completion)
    : core_(std::move(core)), url_(std::move(url)), completion_(std::move(completion)) {}

// The transfer was joined when the completion returned; a task never resumed has none.
URLSessionDataTask::~URLSessionDataTask() = default;

URLSessionDataTask::State URLSessionDataTask::state() const {
  std::lock_guard lock(core_->mutex);
  return state_;
}

void URLSessionDataTask::resume() {
  std::lock_guard lock(core_->mutex);
  if (state_ == State::suspended) startLocked(false);
}

void URLSessionDataTask::cancel() {
  std::lock_guard lock(core_->mutex);
  if (state_ == State::suspended) {
    startLocked(true);
  } else if (state_ == State::running && transfer_) {
    transfer_->cancel();
  }
}

void URLSessionDataTask::startLocked(bool cancelled) {
  state_ = State::running;
  std::shared_ptr<URLSessionDataTask> self = shared_from_this();
  core_->outstanding.insert(self);

  // Runs on the transfer's thread (or right here), hands the result to the session's queue. The
  // queued work holds the task, so the last reference never drops on the transfer's own thread
  // (which would have to join itself).
  auto deliver = [self](Expected<HTTPResponse> result) {
    self->core_->queue->async([self, result = std::move(result)]() mutable {
      std::optional<std::vector<std::uint8_t>> data;
      std::optional<HTTPURLResponse> response;
      std::optional<URLError> error;
      if (result) {
        response = HTTPURLResponse{self->url_, result->statusCode};
        data = std::move(result->body);
      } else {
        error = URLError{result.error()};
      }
      CompletionHandler completion;
      std::unique_ptr<HTTPDataTask> transfer;
      {
        std::lock_guard lock(self->core_->mutex);
        completion = std::move(self->completion_);
        transfer = std::move(self->transfer_);
      }
      // The transfer's thread has handed over its result and is ending.
      transfer.reset();
      if (completion) completion(std::move(data), std::move(response), std::move(error));

      Core& core = *self->core_;
      std::function<void()> observer;
      {
        std::lock_guard lock(core.mutex);
        self->state_ = State::completed;
        core.outstanding.erase(self);
        ++core.notifying;
        observer = core.observer;
      }
      if (observer) observer();
      {
        std::lock_guard lock(core.mutex);
        --core.notifying;
      }
      core.finished.notify_all();
    });
  };

  if (cancelled) return deliver(Error{"cancelled"});
  if (!isFetchable(url_)) return deliver(Error{"unsupported URL"});
  if (!core_->client) return deliver(Error{"no HTTP client"});
  HTTPRequest request(url_);
  request.timeoutSeconds = core_->timeoutSeconds;
  request.maxBodyBytes = core_->maxBodyBytes;
  transfer_ = std::make_unique<HTTPDataTask>(core_->client, std::move(request), deliver);
  transfer_->resume();
}

URLSession& URLSession::shared() {
  // Never destroyed: hosts settle its tasks with cancelAllTasksAndWait() before the process ends.
  // Its client reaches the network stack at the first request, which fails with the reason when
  // the stack cannot be had.
  static URLSession* session = new URLSession(
      URLSessionConfiguration{.client = HTTPClient::sharedOnFirstUse()}, "URLSession.shared");
  return *session;
}

URLSession::URLSession(URLSessionConfiguration configuration, std::string queueLabel)
    : core_(std::make_shared<URLSessionDataTask::Core>()) {
  core_->client = std::move(configuration.client);
  core_->timeoutSeconds = configuration.timeoutSeconds;
  core_->maxBodyBytes = configuration.maxBodyBytes;
  core_->queue = &DispatchQueue::makeSerial(std::move(queueLabel));
}

URLSession::~URLSession() { cancelAllTasksAndWait(); }

std::shared_ptr<URLSessionDataTask> URLSession::dataTask(const URL& url,
                                                         CompletionHandler completion) {
  return std::shared_ptr<URLSessionDataTask>(
      new URLSessionDataTask(core_, url, std::move(completion)));
}

size_t URLSession::outstandingTaskCount() const {
  std::lock_guard lock(core_->mutex);
  return core_->outstanding.size();
}

void URLSession::setTaskFinishedObserver(std::function<void()> observer) {
  std::lock_guard lock(core_->mutex);
  core_->observer = std::move(observer);
}

void URLSession::cancelAllTasksAndWait() {
  std::unique_lock lock(core_->mutex);
  for (const auto& task : core_->outstanding) {
    if (task->transfer_) task->transfer_->cancel();
  }
  core_->finished.wait(lock, [&] { return core_->outstanding.empty() && core_->notifying == 0; });
}

}  // namespace platform
