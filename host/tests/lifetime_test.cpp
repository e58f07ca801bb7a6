// The idle rules, on a clock the test moves.
#include <gtest/gtest.h>

#include <map>

#include "lifetime.h"
#include "server.h"

namespace {

using namespace std::chrono_literals;

TEST(Lifetime, OnlyAServingHostWithAShortWindowWaits) {
  struct Case {
    bool startedHere;
    std::chrono::milliseconds lived;
    bool waits;
  };
  const Case cases[] = {
      {true, 0ms, true}, {true, 7999ms, true}, {true, 8000ms, false}, {true, 3600s, false},
      {false, 0ms, false}, {false, 7999ms, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(waitsAfterWindow(c.startedHere, c.lived), c.waits) << c.startedHere << " " << c.lived.count();
}

// Runs waitIdle from Unix second 1000 with requests arriving at the given
// seconds after the start; returns the second at which it returned.
std::int64_t idleEnd(const std::vector<std::int64_t>& requests) {
  constexpr std::int64_t kStart = 1000;
  std::int64_t now = kStart;
  std::atomic<std::int64_t> lastRequest{kStart};
  IdleClock clock{[&] { return now; },
                  [&](std::chrono::seconds s) {
                    for (std::int64_t t = now + 1; t <= now + s.count(); ++t)
                      for (std::int64_t r : requests)
                        if (kStart + r == t) lastRequest.store(t);
                    now += s.count();
                  }};
  waitIdle(lastRequest, kIdleLimit, clock);
  return now - kStart;
}

TEST(Lifetime, IdleWaitEndsHalfAMinuteAfterTheLimitAtMost) {
  // No request at all: the first test comes after 30 s; 1800 s idle is not
  // yet more than the limit, 1830 s is.
  EXPECT_EQ(idleEnd({}), 1830);
  // Each request starts the count again; the wait ends at the first test
  // more than 1800 s after the last one.
  EXPECT_EQ(idleEnd({1790}), 3600);
  EXPECT_EQ(idleEnd({5, 1000, 2500}), 4320);
}

}  // namespace
