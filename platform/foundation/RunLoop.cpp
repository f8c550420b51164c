#include "platform/foundation/RunLoop.h"

#include <algorithm>

#include "platform/foundation/Device.h"

namespace platform {

RunLoop::RunLoop() : mainThread_(std::this_thread::get_id()) {}

RunLoop& RunLoop::main() {
  // Never destroyed: worker threads may still post to it while the process exits.
  static RunLoop* loop = new RunLoop();
  return *loop;
}

bool RunLoop::isMainThread() { return std::this_thread::get_id() == main().mainThread_; }

Clock::TimePoint RunLoop::now() const { return Device::clock()->monotonicNow(); }

void RunLoop::perform(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_all();
}

RunLoop::TimerId RunLoop::schedule(Clock::TimePoint time, std::function<void()> task) {
  std::lock_guard lock(mutex_);
  const TimerId id = nextTimer_++;
  timers_.emplace(std::make_pair(time, id), Timer{id, std::move(task)});
  return id;
}

void RunLoop::cancel(TimerId timer) {
  std::lock_guard lock(mutex_);
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.id == timer) {
      timers_.erase(it);
      return;
    }
  }
}

void RunLoop::addBeforeWaitingObserver(std::function<void()> observer) {
  observers_.push_back(std::move(observer));
}

bool RunLoop::runOnce() {
  bool ran = false;
  // Tasks queued by the tasks of this turn wait for the next one.
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard lock(mutex_);
    tasks.swap(tasks_);
  }
  for (auto& task : tasks) {
    task();
    ran = true;
  }
  const std::shared_ptr<const Clock> clock = Device::clock();
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (timers_.empty() || timers_.begin()->first.first > clock->monotonicNow()) break;
      task = std::move(timers_.begin()->second.task);
      timers_.erase(timers_.begin());
    }
    task();
    ran = true;
  }
  if (ran) {
    for (auto& observer : observers_) observer();
  }
  return ran;
}

bool RunLoop::run(Duration timeout, const std::function<bool()>& done) {
  const std::shared_ptr<const Clock> clock = Device::clock();
  const Clock::TimePoint deadline = deadlineAfter(clock->monotonicNow(), timeout);
  for (;;) {
    runOnce();
    if (done()) return true;
    std::unique_lock lock(mutex_);
    if (clock->monotonicNow() >= deadline) return false;
    if (!tasks_.empty()) continue;
    // Sleep until a task arrives, the next timer is due or the deadline passes.
    const Clock::TimePoint until =
        timers_.empty() ? deadline : std::min(timers_.begin()->first.first, deadline);
    clock->waitUntil(lock, wake_, until, [&] { return !tasks_.empty(); });
  }
}

bool RunLoop::hasPendingWork() const {
  std::lock_guard lock(mutex_);
  return !tasks_.empty() || !timers_.empty();
}

DispatchQueue::DispatchQueue(std::string label, int workers, bool isMain)
    : label_(std::move(label)), isMain_(isMain), workers_(workers) {}

DispatchQueue& DispatchQueue::main() {
  static DispatchQueue* queue = new DispatchQueue("com.apple.main-thread", 0, true);
  return *queue;
}

DispatchQueue& DispatchQueue::global() {
  static DispatchQueue* queue = new DispatchQueue("global", 2, false);
  return *queue;
}

DispatchQueue& DispatchQueue::makeSerial(std::string label) {
  // Queues live for the process: their threads may run while it exits.
  return *new DispatchQueue(std::move(label), 1, false);
}

void DispatchQueue::async(std::function<void()> task) {
  if (isMain_) {
    RunLoop::main().perform(std::move(task));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    if (threads_.empty()) {
      for (int i = 0; i < workers_; ++i) {
        threads_.emplace_back([this] { work(); });
        threads_.back().detach();
      }
    }
  }
  wake_.notify_one();
}

void DispatchQueue::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return !tasks_.empty(); });
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace platform
