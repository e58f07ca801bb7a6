// The adhan schedule as the serving process keeps it: the server hands it
// posted schedules and heartbeats, the resident loop waits on it for the next
// entry. Safe to use from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "schedule.h"
#include "status.h"

// Unix milliseconds.
using MsClock = std::function<std::int64_t()>;
std::int64_t systemMs();

// The host's clock: the system's, or, when FARSEL_TEST_NOW holds Unix
// milliseconds, a clock that starts there and runs at the system's pace (so
// that an end-to-end test reaches an entry's minute without waiting for it).
MsClock hostClock();

class Keeper {
 public:
  explicit Keeper(MsClock now = systemMs) : now_(std::move(now)) {}
  Keeper(const Keeper&) = delete;
  Keeper& operator=(const Keeper&) = delete;

  // Reads the kept schedule of the data folder `dir`, which later posts
  // replace.
  void load(const std::string& dir);

  // A posted schedule: checked, written to the data folder and used from
  // now on. `rejected` tells a bad body (nothing changes) from a failure to
  // keep it. `changedSignIn` is set when the sign-in start it asks for
  // (background and startAtSignIn both on) differs from the one before.
  Status post(std::string_view body, const std::function<bool(const std::string&)>& soundExists, bool& rejected,
              bool& changedSignIn);

  std::string json() const;
  Schedule schedule() const;
  bool background() const;

  void heartbeat(const std::string& page, bool open);
  bool windowOpen() const;

  // What is due now (see dueAt); the entries it covers are handled from now
  // on, in the kept file too.
  Due take();

  // Sleeps until `wakeAtMs` on the host's clock, or for ever without one,
  // unless something changed since generation() gave `seen`: a new schedule,
  // or wake() (the system resuming from sleep, a quit). No other wake-up.
  std::uint64_t generation() const;
  void waitUntil(std::optional<std::int64_t> wakeAtMs, std::uint64_t seen);
  void wake();

  std::int64_t now() const { return now_(); }

 private:
  MsClock now_;
  std::string dir_;
  mutable std::mutex mu_;
  std::condition_variable changed_;
  std::uint64_t generation_ = 0;  // counts wake() calls
  Schedule s_;
  OpenPages pages_;
};
