#pragma once
// A thread-safe collection of objects held weakly, one entry per object identity (its address).
// Registering never keeps an object alive; entries of released objects stay until the next
// compaction. Every access to the map takes the lock, so adds, compactions and snapshots may run
// concurrently from any threads.

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace nivora {

template <typename T>
class WeakObject {
 public:
  explicit WeakObject(std::weak_ptr<T> object) : object(std::move(object)) {}
  std::weak_ptr<T> object;
};

template <typename T>
class WeakCollection {
 public:
  WeakCollection() = default;
  WeakCollection(const WeakCollection&) = delete;
  WeakCollection& operator=(const WeakCollection&) = delete;

  // Registers `object`; the same object again replaces its entry.
  void add(const std::shared_ptr<T>& object) {
    if (!object) return;
    std::lock_guard guard(lock);
    collection.insert_or_assign(object.get(), WeakObject<T>(object));
  }

  // Drops the entries whose object has gone; true when none is left.
  bool compact() {
    std::lock_guard guard(lock);
    std::erase_if(collection, [](const auto& entry) { return entry.second.object.expired(); });
    return collection.empty();
  }

  // Strong references to the live objects, in the map's order.
  std::vector<std::shared_ptr<T>> snapshot() const {
    std::lock_guard guard(lock);
    std::vector<std::shared_ptr<T>> live;
    live.reserve(collection.size());
    for (const auto& [identity, holder] : collection) {
      if (auto object = holder.object.lock()) live.push_back(std::move(object));
    }
    return live;
  }

  // Entries, dead ones included (for tests).
  size_t count() const {
    std::lock_guard guard(lock);
    return collection.size();
  }

 private:
  std::map<const T*, WeakObject<T>> collection;
  mutable std::mutex lock;
};

}  // namespace nivora
