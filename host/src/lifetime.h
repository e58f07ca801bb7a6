// How long the host lives after its app window: the idle rules.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

inline constexpr std::chrono::seconds kIdleLimit = std::chrono::minutes(30);
// A browser process that ends sooner handed the window to a running browser.
inline constexpr std::chrono::seconds kShortWindow{8};
inline constexpr std::chrono::seconds kIdleCheck{30};

// True when a host must wait for idleness after its browser process ended:
// it serves, and the process lived less than kShortWindow (the window lives
// on in another browser process). A guest of another instance never waits.
bool waitsAfterWindow(bool startedHere, std::chrono::steady_clock::duration windowLived);

// The clock and the sleep of the idle wait; tests pass their own.
struct IdleClock {
  std::function<std::int64_t()> now;                    // Unix seconds
  std::function<void(std::chrono::seconds)> sleep;
  static IdleClock system();
};

// Blocks until the server has been idle (no request since `lastRequest`,
// Unix seconds) for longer than `limit`, testing after every kIdleCheck of
// sleep; true then. False when `until` (tested as often) holds first.
bool waitIdle(const std::atomic<std::int64_t>& lastRequest, std::chrono::seconds limit,
              const IdleClock& clock = IdleClock::system(), const std::function<bool()>& until = nullptr);
