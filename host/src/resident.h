// The host without a window, in background mode: it sounds each entry of
// the kept schedule that comes due while no app window is open, shows its
// notification, and keeps the notification-area icon's menu current.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform.h"
#include "state.h"

// What the resident host asks of the system. Tests pass their own and see
// every call with its arguments.
struct AlertIo {
  std::function<bool(const std::string& file, std::function<void()> onEnd)> play;
  std::function<void()> stop;
  std::function<void(const std::string& title, const std::string& body)> notify;
  std::function<void(const plat::TrayMenu&)> tray;
  // The platform's: a click on a notification runs `openWindow`; the tray
  // is put up on first use with `actions`.
  static AlertIo system(std::function<void()> openWindow, plat::TrayActions actions);
};

// The three-tone chime as a WAV file (16 kHz, mono), for entries whose
// sound is "chime".
std::string chimeWav();

class Resident {
 public:
  // `dir` is the data folder, where the sounds are written for the player.
  Resident(HostState& state, AlertIo io, std::string dir);

  // Sounds what is due now; returns when to look again.
  std::optional<std::int64_t> step();

  // Runs steps, sleeping between them, for as long as background mode is on.
  void run();

  // "Stop the adhan".
  void stopSound();

  // The menu as it stands: the next entry with its local time, and the stop
  // item while a sound plays.
  plat::TrayMenu menu() const;

 private:
  void sound(const Alert& a);
  std::string soundFile(const Alert& a);
  void refreshTray();

  HostState& state_;
  AlertIo io_;
  std::string dir_;
  mutable std::mutex mu_;
  bool playing_ = false;
  std::string stopLabel_;
};
