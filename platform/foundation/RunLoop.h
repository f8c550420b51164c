#pragma once
// The main run loop and dispatch queues.
//
// The main run loop belongs to the main thread (the thread that first asks for it). It runs
// posted tasks in order, timers when its clock passes their time, and its before-waiting
// observers (layout and display passes) after each turn. Its clock is the device's
// (Device::clock()): a host runs on the system clock, a test or the showcase on a simulated clock
// it advances itself, so animations and timers run on that time and never on the machine's.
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

#include "platform/foundation/Clock.h"

namespace platform {

class RunLoop {
 public:
  // The main thread's run loop; the first caller's thread becomes the main thread.
  static RunLoop& main();
  static bool isMainThread();

  // The monotonic time of the device's clock, on which timers and animations run.
  Clock::TimePoint now() const;

  // Queues `task` to run on the main thread at the next turn, after the tasks queued before it.
  void perform(std::function<void()> task);

  // Runs `task` on the main thread once the clock has passed `time`; timers due at the same
  // time run in the order they were made. Main thread only.
  using TimerId = std::uint64_t;
  TimerId schedule(Clock::TimePoint time, std::function<void()> task);
  void cancel(TimerId timer);

  // Called after every turn that ran something, on the main thread (layout and display passes).
  void addBeforeWaitingObserver(std::function<void()> observer);

  // One turn: the queued tasks, then the due timers, then the observers. Returns whether any
  // task or timer ran. Never waits.
  bool runOnce();

  // Turns until `done` answers true or `timeout` of the clock has passed, sleeping on the clock
  // while there is nothing to do (on a simulated clock, until it is moved past the next timer or
  // the deadline, or a task arrives). True when `done` answered true.
  bool run(
      Duration timeout, const std::function<bool()>& done = [] { return false; });

  // Whether tasks or timers are waiting (for tests).
  bool hasPendingWork() const;

 private:
  RunLoop();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  struct Timer {
    TimerId id;
    std::function<void()> task;
  };
  std::multimap<std::pair<Clock::TimePoint, TimerId>, Timer> timers_;  // main thread only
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
