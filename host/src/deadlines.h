// Deadlines for the serving threads, kept off their I/O contexts: an Asio
// reactor that has once held a timer wakes every five minutes from then on,
// and a host resident for weeks should sleep between prayers. One thread
// keeps them all and sleeps for good while none is pending.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace deadlines {

using Id = std::uint64_t;

// Runs `due` on the deadlines' thread once `in` has passed, unless
// cancelled first. `due` should only hand work on (post it to the owner's
// executor), never block. Never returns 0.
Id add(std::chrono::steady_clock::duration in, std::function<void()> due);

// Forgets a deadline not yet run; a deadline being run may still finish.
void cancel(Id id);

}  // namespace deadlines
