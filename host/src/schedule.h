// The adhan schedule that the page hands to the host, so that the host can
// sound it while no app window is open: reading and checking a posted
// schedule, keeping it in the data folder, and deciding what is due. Pure:
// the clock, the payload and the folder are the caller's.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "status.h"

// One alert, as the page builds it for every host that sounds the adhan.
struct Alert {
  std::int64_t at = 0;  // Unix milliseconds
  std::string id;       // "fajr" … "isha", "sunrise", "before:<prayer>"
  std::string title, body;
  std::string sound;  // "", "chime" or "audio/<name>.mp3" of the payload
  std::string stop;   // the label of the stop action
  bool operator==(const Alert&) const = default;
};

struct Schedule {
  bool background = false;     // stay resident and sound the entries with no window open
  bool startAtSignIn = false;  // start resident when the user signs in (with background only)
  std::vector<Alert> entries;  // sorted by `at`
  // Entries at or before this instant never sound again: each entry is
  // handled once, by the host or by an open window.
  std::int64_t handledUpTo = 0;
};

inline constexpr std::size_t kScheduleBytes = 64 * 1024;
inline constexpr std::size_t kScheduleEntries = 40;
inline constexpr std::int64_t kScheduleHorizonMs = 8LL * 24 * 3600 * 1000;
// A posted entry this far in the past is taken (and dropped): the page
// builds its list a moment before the host reads it.
inline constexpr std::int64_t kSchedulePastMs = 10LL * 60 * 1000;
// How late an entry may still sound: a computer that wakes from sleep a few
// minutes after the time plays it; hours later it stays silent.
inline constexpr std::int64_t kLateLimitMs = 15LL * 60 * 1000;

// Reads a posted schedule, checking every rule against the host's clock
// `nowMs`; `soundExists` answers whether the active payload holds a file
// "audio/<name>.mp3". Entries already past are dropped. On failure `out` is
// untouched and the text says what is wrong.
Status parseSchedule(std::string_view body, std::int64_t nowMs,
                     const std::function<bool(const std::string&)>& soundExists, Schedule& out);

// The schedule as the page reads it back: background, startAtSignIn and
// entries.
std::string scheduleJson(const Schedule& s);

// The kept copy: "schedule.json" in `dir` (the data folder), replaced whole.
// Reading a missing or damaged file gives the empty schedule (background off).
Status saveSchedule(const std::string& dir, const Schedule& s);
Schedule loadSchedule(const std::string& dir);

// What is due at `nowMs`: of the entries not yet handled whose time has
// come, the latest is sounded when it is at most kLateLimitMs late and no
// window is open (an open window sounds its own alerts); every one of them is
// handled from now on. `wakeAt` is the next entry's time, when there is one.
struct Due {
  std::optional<Alert> sound;
  std::int64_t handledUpTo = 0;
  std::optional<std::int64_t> wakeAt;
};
Due dueAt(const Schedule& s, std::int64_t nowMs, bool windowOpen);

// The first entry after `afterMs`, for the tray's "next prayer".
std::optional<Alert> nextAfter(const Schedule& s, std::int64_t afterMs);

// The app windows that say they are open: each page load sends a heartbeat
// with its own id every 20 seconds, and "closed" when it goes. A window
// counts as open for kAliveMs after its last heartbeat. Bounded: ids that
// have gone quiet are forgotten, and at most kPagesKept are kept.
inline constexpr std::int64_t kAliveMs = 60 * 1000;
inline constexpr std::size_t kPagesKept = 32;
class OpenPages {
 public:
  void heartbeat(const std::string& page, bool open, std::int64_t nowMs);
  bool anyOpen(std::int64_t nowMs) const;
  std::size_t size() const { return seen_.size(); }

 private:
  std::map<std::string, std::int64_t> seen_;  // page id -> last heartbeat
};

// Reads a heartbeat body {"page": "<id>", "open": true|false}.
Status parseHeartbeat(std::string_view body, std::string& page, bool& open);
