#include "deadlines.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace deadlines {
namespace {

using Clock = std::chrono::steady_clock;

struct Pending {
  std::mutex mu;
  std::condition_variable changed;
  // Ordered by time, then by id, so the first is always the next due.
  std::map<std::pair<Clock::time_point, Id>, std::function<void()>> byTime;
  std::map<Id, Clock::time_point> times;
  Id last = 0;

  void run() {
    std::unique_lock lock(mu);
    for (;;) {
      if (byTime.empty()) {
        changed.wait(lock);
        continue;
      }
      auto first = byTime.begin();
      // A copy: while this waits, a cancel may free the entry it came from.
      const Clock::time_point next = first->first.first;
      if (Clock::now() < next) {
        changed.wait_until(lock, next);
        continue;
      }
      std::function<void()> due = std::move(first->second);
      times.erase(first->first.second);
      byTime.erase(first);
      lock.unlock();
      due();
      lock.lock();
    }
  }
};

// Started on first use and never stopped, like the serving threads.
Pending& pending() {
  static Pending* p = [] {
    auto* made = new Pending();
    std::thread([made] { made->run(); }).detach();
    return made;
  }();
  return *p;
}

}  // namespace

Id add(Clock::duration in, std::function<void()> due) {
  Pending& p = pending();
  std::lock_guard lock(p.mu);
  const Id id = ++p.last;
  const Clock::time_point at = Clock::now() + in;
  p.byTime.emplace(std::make_pair(at, id), std::move(due));
  p.times.emplace(id, at);
  p.changed.notify_one();
  return id;
}

void cancel(Id id) {
  Pending& p = pending();
  std::lock_guard lock(p.mu);
  auto it = p.times.find(id);
  if (it == p.times.end()) return;
  const auto key = std::make_pair(it->second, id);
  const bool wasNext = p.byTime.begin()->first == key;
  p.byTime.erase(key);
  p.times.erase(it);
  // Recounted now, while the host is busy anyway, rather than by a wake-up
  // at the forgotten time.
  if (wasNext) p.changed.notify_one();
}

}  // namespace deadlines
