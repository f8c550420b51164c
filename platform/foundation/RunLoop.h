#pragma once
// The main run loop and dispatch queues.
//
// The main run loop belongs to the main thread (the thread that first asks for it). It runs
// posted tasks in order, timers when its clock passes their time, and its before-waiting
// observers (layout and display passes) after each turn. Its clock is injectable: a host uses the
// steady clock, a test a ManualMediaClock it advances itself, so animations and timers run on
// the test's time and never on the wall clock.
//
// Thread-safety: perform() and DispatchQueue::async may be called from any thread; everything
// else of the run loop is for the main thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// Seconds on a monotonic time line (the toolkit's media time).
class MediaClock {
 public:
  virtual ~MediaClock() = default;
  virtual double now() const = 0;
};

class SteadyMediaClock final : public MediaClock {
 public:
  double now() const override;
};

// A clock that moves only when told to. Thread-safe.
class ManualMediaClock final : public MediaClock {
 public:
  explicit ManualMediaClock(double start = 0) : now_(start) {}
  double now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void advance(double seconds) {
    std::lock_guard lock(mutex_);
    now_ += seconds;
  }

 private:
  mutable std::mutex mutex_;
  double now_;
};

class RunLoop {
 public:
  // The main thread's run loop; the first caller's thread becomes the main thread.
  static RunLoop& main();
  static bool isMainThread();

  // The clock of timers and animations; the steady clock until set.
  double now() const;
  void setClock(std::shared_ptr<const MediaClock> clock);

  // Queues `task` to run on the main thread at the next turn, after the tasks queued before it.
  void perform(std::function<void()> task);

  // Runs `task` on the main thread once the clock has passed `time`; timers due at the same
  // time run in the order they were made. Main thread only.
  using TimerId = std::uint64_t;
  TimerId schedule(double time, std::function<void()> task);
  void cancel(TimerId timer);

  // Called after every turn that ran something, on the main thread (layout and display passes).
  void addBeforeWaitingObserver(std::function<void()> observer);

  // One turn: the queued tasks, then the due timers, then the observers. Returns whether any
  // task or timer ran. Never waits.
  bool runOnce();

  // Turns until `done` answers true or `seconds` of the clock have passed, sleeping while there
  // is nothing to do. With a manual clock the wait for tasks from other threads is bounded by
  // the same number of real seconds. True when `done` answered true.
  bool run(
      double seconds, const std::function<bool()>& done = [] { return false; });

  // Whether tasks or timers are waiting (for tests).
  bool hasPendingWork() const;

 private:
  RunLoop();
  double nextTimerTime() const;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::shared_ptr<const MediaClock> clock_;
  struct Timer {
    TimerId id;
    std::function<void()> task;
  };
  std::multimap<std::pair<double, TimerId>, Timer> timers_;  // main thread only
  TimerId nextTimer_ = 1;
  std::vector<std::function<void()>> observers_;
  std::thread::id mainThread_;
};

// A queue of work: the main queue (the main run loop), the global concurrent queue, or a serial
// queue of its own with one worker thread. Queues live for the whole process.
class DispatchQueue {
 public:
  static DispatchQueue& main();
  static DispatchQueue& global();
  // A new serial queue; `label` names it in logs.
  static DispatchQueue& makeSerial(std::string label);

  void async(std::function<void()> task);
  const std::string& label() const { return label_; }

  DispatchQueue(const DispatchQueue&) = delete;
  DispatchQueue& operator=(const DispatchQueue&) = delete;

 private:
  DispatchQueue(std::string label, int workers, bool isMain);
  void work();

  std::string label_;
  bool isMain_;
  int workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
};

}  // namespace platform
