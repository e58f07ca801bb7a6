#include "lifetime.h"

#include <thread>

#include "server.h"

bool waitsAfterWindow(bool startedHere, std::chrono::steady_clock::duration windowLived) {
  return startedHere && windowLived < kShortWindow;
}

IdleClock IdleClock::system() {
  return {nowSeconds, [](std::chrono::seconds s) { std::this_thread::sleep_for(s); }};
}

bool waitIdle(const std::atomic<std::int64_t>& lastRequest, std::chrono::seconds limit, const IdleClock& clock,
              const std::function<bool()>& until) {
  for (;;) {
    clock.sleep(kIdleCheck);
    if (clock.now() - lastRequest.load() > limit.count()) return true;
    if (until && until()) return false;
  }
}
