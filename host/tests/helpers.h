// Shared pieces of the host tests: a temporary data folder, a raw HTTP
// client and a fake publisher on loopback.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "manifest.h"
#include "state.h"
#include "store.h"

// The state of the in-process server that the tests share (never destroyed:
// its threads run until the test program ends).
HostState& testState();

// A fresh data folder for one test: LOCALAPPDATA (and on Linux
// XDG_CACHE_HOME) point into a new temporary folder. The active payload is
// put back as it was when the folder goes.
struct TempData {
  TempData();
  ~TempData();
  std::string root;   // LOCALAPPDATA
  std::string store;  // <root>/FarselApp/app

 private:
  std::shared_ptr<const AppRoot> before_;  // the active payload when it began
};

// A new empty temporary folder's path (generic separators).
std::string tempFolder();

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& data);

struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  bool has(const std::string& h) const { return headers.count(h) > 0; }
  std::string operator[](const std::string& h) const {
    auto it = headers.find(h);
    return it == headers.end() ? "" : it->second;
  }
};

// Serves the active payload on a free loopback port for the whole test
// program; returns the port.
std::uint16_t testServerPort();

// The Host header value naming the loopback server on `port`.
std::string hostOf(std::uint16_t port);

// Sends one request as written (target not normalised) and reads the reply.
// It names the server in its Host header unless `headers` has one of its own.
Reply request(std::uint16_t port, const std::string& method, const std::string& target,
              const std::vector<std::pair<std::string, std::string>>& headers = {}, const std::string& body = "");

// A connection that sends what it is told and reads only when asked.
class RawClient {
 public:
  explicit RawClient(std::uint16_t port);
  ~RawClient();
  void send(const std::string& data);
  // Reads what has arrived, at most 4 KiB; "" when the peer closed.
  std::string readSome();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A payload in memory with a manifest computed from its files.
std::shared_ptr<const AppRoot> memPayload(const std::map<std::string, std::string>& files, std::int64_t built,
                                          std::string* rawManifest = nullptr);
// The manifest text of the given files (version from the files).
std::string manifestFor(const std::map<std::string, std::string>& files, std::int64_t built, Manifest* out = nullptr);

// Serves fixed answers under any path; counts requests by path (query cut).
class FakePublisher {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    int delayMs = 0;
    bool stall = false;  // holds the request until the publisher stops
    int trickleMs = 0;   // sends the reply one byte at a time, this far apart
  };
  FakePublisher();
  ~FakePublisher();
  std::string site() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void set(const std::string& path, Answer a);
  void setPayload(const std::map<std::string, std::string>& files, const std::string& manifest);
  int count(const std::string& path);
  int total();
  int maxInFlight() const { return maxInFlight_; }
  std::vector<std::string> targets();

 private:
  using Socket = boost::asio::ip::tcp::socket;
  struct Conn;
  void accept();
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor listener_;
  std::uint16_t port_ = 0;
  std::thread acceptor_;
  std::mutex mu_;
  std::map<std::string, Answer> answers_;
  std::vector<std::string> targets_;
  std::atomic<int> inFlight_{0}, maxInFlight_{0};
};

// Windows' side of the install tests (readback_windows.cpp); elsewhere they
// report nothing (readback_posix.cpp).
struct ShortcutRead {
  bool ok = false;
  std::string target, workDir, iconPath, description;
  int iconIndex = -1;
};
ShortcutRead readShortcut(const std::string& path);
std::optional<std::string> readUserText(const std::string& subKey, const std::string& name);
std::optional<std::uint32_t> readUserNumber(const std::string& subKey, const std::string& name);
// The command that starts at sign-in (the Run key's value, or the Exec line
// of the XDG autostart entry); none when there is no entry.
std::optional<std::string> readSignInEntry();
// Holds a file or folder open without any sharing until the result is
// released; null where nothing can be held against replacement.
std::shared_ptr<void> holdExclusive(const std::string& path);
