// The loopback app server: the active payload over HTTP plus the control
// endpoints under "/__farsel/".
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// Unix seconds of the most recent request; the idle wait reads it.
extern std::atomic<std::int64_t> lastRequest;
std::int64_t nowSeconds();

struct StartResult {
  std::string url;  // page address, "http://127.0.0.1:<port>/"
  bool startedHere = false;
  std::string err;
};

// Opens the first free port of 47811-47820 and serves there, or finds a
// running instance of this program on one of them.
StartResult start();
// The same over ports first..last.
StartResult startOn(std::uint16_t first, std::uint16_t last);

// True when this program's server answers the ping at "127.0.0.1:<port>".
bool isOurs(const std::string& address);

// Serves the handler on 127.0.0.1:port (0 picks a free port) without
// choosing a payload or starting the updater. Returns the bound port, or 0
// and sets `err`.
std::uint16_t listenAndServe(std::uint16_t port, std::string& err);
