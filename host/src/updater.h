// Fetching newer payloads from the publisher's site.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "status.h"
#include "store.h"

// The publisher's download page: FARSEL_SITE (else the built-in site
// address) + "/free.php". Updates come from the site's "/quran/".
std::string downloadPage();

// GET with the update client's 60-second limit; the body is cut at `limit`.
// A non-200 answer fails with its status line.
Status fetch(const std::string& url, std::size_t limit, std::string& body);

// The updates of one active payload: passes on the caller's thread or on
// one worker thread of its own (started on first use, never ended: the
// updater lives as long as the process).
class Updater {
 public:
  explicit Updater(ActiveRoot& current) : current_(current) {}
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // One update pass, run on the caller's thread; passes never overlap.
  Status checkUpdate();

  // Asks the worker for a pass. Every request that arrives while a pass runs
  // shares the one pass that follows it; `done` is called on the worker's
  // thread with that pass's result.
  void request(std::function<void(const Status&)> done);

  // Schedules the background passes on the same worker: the first 20 seconds
  // from now, then hourly.
  void start();

 private:
  Status ensureThread();
  void loop();

  ActiveRoot& current_;
  std::mutex passMu_;  // serialises passes
  std::mutex mu_;      // guards what follows
  std::condition_variable wake_;
  std::vector<std::function<void(const Status&)>> waiting_;
  std::optional<std::chrono::steady_clock::time_point> next_;
  bool running_ = false;
};
