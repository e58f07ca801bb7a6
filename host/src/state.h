// What the serving process's tasks share: made once at start-up and handed
// to the server, the updater and the idle wait.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "keeper.h"
#include "store.h"
#include "updater.h"

struct HostState {
  explicit HostState(MsClock clock = hostClock()) : keeper(std::move(clock)) {}
  ActiveRoot current;                        // the payload being served
  std::atomic<std::int64_t> lastRequest{0};  // Unix seconds of the latest request
  Updater updater{current};
  Keeper keeper;  // the adhan schedule and the open windows
  // Called when a posted schedule turns the start at sign-in on or off.
  std::function<void(const Schedule&)> onSignInChange = [](const Schedule&) {};
};
