#include "keeper.h"

#include <chrono>
#include <cstdlib>

#include "platform.h"

std::int64_t systemMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

MsClock hostClock() {
  const std::string start = plat::env("FARSEL_TEST_NOW");
  char* end = nullptr;
  const long long at = start.empty() ? 0 : std::strtoll(start.c_str(), &end, 10);
  if (at <= 0 || (end && *end)) return systemMs;
  const std::int64_t offset = at - systemMs();
  return [offset] { return systemMs() + offset; };
}

namespace {

bool signsIn(const Schedule& s) { return s.background && s.startAtSignIn; }

}  // namespace

void Keeper::load(const std::string& dir) {
  Schedule s = loadSchedule(dir);
  std::lock_guard lock(mu_);
  dir_ = dir;
  s_ = std::move(s);
  ++generation_;
  changed_.notify_all();
}

Status Keeper::post(std::string_view body, const std::function<bool(const std::string&)>& soundExists, bool& rejected,
                    bool& changedSignIn) {
  rejected = false;
  changedSignIn = false;
  Schedule s;
  if (Status st = parseSchedule(body, now_(), soundExists, s); !st.ok()) {
    rejected = true;
    return st;
  }
  std::lock_guard lock(mu_);
  s.handledUpTo = s_.handledUpTo;
  changedSignIn = signsIn(s) != signsIn(s_);
  s_ = std::move(s);
  ++generation_;
  changed_.notify_all();
  // Used from now on even when it cannot be kept: the adhan still sounds
  // until the host ends.
  if (Status st = saveSchedule(dir_, s_); !st.ok()) return Status::fail("cannot keep the schedule: " + st.text());
  return {};
}

std::string Keeper::json() const {
  std::lock_guard lock(mu_);
  return scheduleJson(s_);
}

Schedule Keeper::schedule() const {
  std::lock_guard lock(mu_);
  return s_;
}

bool Keeper::background() const {
  std::lock_guard lock(mu_);
  return s_.background;
}

void Keeper::heartbeat(const std::string& page, bool open) {
  std::lock_guard lock(mu_);
  pages_.heartbeat(page, open, now_());
}

bool Keeper::windowOpen() const {
  std::lock_guard lock(mu_);
  return pages_.anyOpen(now_());
}

Due Keeper::take() {
  std::lock_guard lock(mu_);
  const std::int64_t now = now_();
  Due d = dueAt(s_, now, pages_.anyOpen(now));
  if (d.handledUpTo != s_.handledUpTo) {
    s_.handledUpTo = d.handledUpTo;
    // Best effort: a host that cannot write its data folder still sounds
    // each entry once while it runs.
    (void)saveSchedule(dir_, s_);
  }
  return d;
}

std::uint64_t Keeper::generation() const {
  std::lock_guard lock(mu_);
  return generation_;
}

void Keeper::waitUntil(std::optional<std::int64_t> wakeAtMs, std::uint64_t seen) {
  std::unique_lock lock(mu_);
  auto woken = [&] { return generation_ != seen; };
  if (!wakeAtMs) return changed_.wait(lock, woken);
  const std::int64_t left = *wakeAtMs - now_();
  if (left <= 0) return;
  // A deadline on the wall clock: after a suspend it has passed at once,
  // where a monotonic one would not count the time asleep.
  (void)changed_.wait_until(lock, std::chrono::system_clock::now() + std::chrono::milliseconds(left), woken);
}

void Keeper::wake() {
  std::lock_guard lock(mu_);
  ++generation_;
  changed_.notify_all();
}
