// The loopback app server: the active payload over HTTP plus the control
// endpoints under "/__farsel/".
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "state.h"
#include "status.h"

inline constexpr std::uint16_t kFirstPort = 47811;
inline constexpr std::uint16_t kLastPort = 47820;

std::int64_t nowSeconds();

// A listening socket on 127.0.0.1, not yet served.
class Listener;

struct PortClaim {
  std::shared_ptr<Listener> listener;  // set when this process now owns the port
  std::string url;                     // page address, "http://127.0.0.1:<port>/"
  Status status;                       // the last listening error when no port was found
};

// Opens the first free port of first..last, or finds a running instance of
// this program on one of them (then `listener` stays empty).
PortClaim claimPort(std::uint16_t first = kFirstPort, std::uint16_t last = kLastPort);

// Listens on 127.0.0.1:port; port 0 picks a free one.
std::shared_ptr<Listener> listenOn(std::uint16_t port, Status& st);
std::uint16_t portOf(const Listener& l);

// Serves `state`'s active payload on the listener from now on. Only requests
// whose Host names this listener (127.0.0.1 or localhost with its port) are
// answered; any other gets 403, so that a foreign name pointed at the
// loopback address reaches nothing. `state` outlives the server.
void serve(std::shared_ptr<Listener> l, HostState& state);

// True when this program's server answers the ping at "127.0.0.1:<port>".
bool isOurs(const std::string& address);
