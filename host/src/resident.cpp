#include "resident.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <vector>

#include "messages.h"

namespace {

void putLe(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// "HH:MM" of a Unix-millisecond instant in the local zone.
std::string localClock(std::int64_t ms) {
  const std::tm tm = plat::localTime(static_cast<std::time_t>(ms / 1000));
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
  return buf;
}

}  // namespace

std::string chimeWav() {
  // The page's chime: 660, 880 and 990 Hz, 0.28 s apart, each rising within
  // 30 ms and fading out by 0.9 s.
  constexpr int kRate = 16000;
  constexpr double kLength = 1.6;
  const int n = static_cast<int>(kRate * kLength);
  std::vector<double> mix(static_cast<std::size_t>(n), 0.0);
  const double tones[][2] = {{660, 0.0}, {880, 0.28}, {990, 0.56}};
  for (const auto& [freq, start] : tones) {
    for (int i = static_cast<int>(start * kRate); i < n; ++i) {
      const double t = i / static_cast<double>(kRate) - start;
      if (t >= 1.0) break;
      double gain;
      if (t < 0.03)
        gain = 0.0001 * std::pow(0.25 / 0.0001, t / 0.03);
      else if (t < 0.9)
        gain = 0.25 * std::pow(0.0001 / 0.25, (t - 0.03) / 0.87);
      else
        gain = 0.0001;
      mix[static_cast<std::size_t>(i)] += gain * std::sin(2 * std::numbers::pi * freq * t);
    }
  }
  std::string wav = "RIFF";
  putLe(wav, static_cast<std::uint32_t>(36 + 2 * n), 4);
  wav += "WAVEfmt ";
  putLe(wav, 16, 4);
  putLe(wav, 1, 2);  // PCM
  putLe(wav, 1, 2);  // mono
  putLe(wav, kRate, 4);
  putLe(wav, kRate * 2, 4);
  putLe(wav, 2, 2);
  putLe(wav, 16, 2);
  wav += "data";
  putLe(wav, static_cast<std::uint32_t>(2 * n), 4);
  for (double v : mix) {
    const long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767);
    putLe(wav, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(s))), 2);
  }
  return wav;
}

AlertIo AlertIo::system(std::function<void()> openWindow, plat::TrayActions actions) {
  AlertIo io;
  io.play = [](const std::string& file, std::function<void()> onEnd) { return plat::playSound(file, std::move(onEnd)); };
  io.stop = [] { plat::stopSound(); };
  io.notify = [openWindow](const std::string& title, const std::string& body) { plat::notify(title, body, openWindow); };
  auto shown = std::make_shared<bool>(false);
  io.tray = [shown, actions](const plat::TrayMenu& menu) {
    if (*shown) return plat::updateTray(menu);
    *shown = plat::showTray(menu, actions);
  };
  return io;
}

Resident::Resident(HostState& state, AlertIo io, std::string dir)
    : state_(state), io_(std::move(io)), dir_(std::move(dir)) {}

std::optional<std::int64_t> Resident::step() {
  const Due d = state_.keeper.take();
  if (d.sound) sound(*d.sound);
  refreshTray();
  return d.wakeAt;
}

void Resident::run() {
  while (state_.keeper.background()) {
    const std::uint64_t seen = state_.keeper.generation();
    const auto wake = step();
    state_.keeper.waitUntil(wake, seen);
  }
}

void Resident::sound(const Alert& a) {
  io_.notify(a.title, a.body);
  const std::string file = soundFile(a);
  if (file.empty()) return;
  {
    std::lock_guard lock(mu_);
    stopLabel_ = a.stop;
  }
  const bool started = io_.play(file, [this] {
    {
      std::lock_guard lock(mu_);
      playing_ = false;
    }
    refreshTray();
  });
  std::lock_guard lock(mu_);
  playing_ = started;
}

void Resident::stopSound() { io_.stop(); }

// The entry's sound as a file of the data folder: the player needs a path,
// and the built-in payload lives in memory. One file per sound, written
// when it is missing or differs, so a sound that plays is never rewritten.
// A sound the active payload lacks (it changed since the schedule came)
// plays as the chime.
std::string Resident::soundFile(const Alert& a) {
  if (a.sound.empty()) return "";
  std::string name = "chime.wav", data;
  if (a.sound != "chime") {
    auto root = state_.current.load();
    if (root && root->fsys->readAll(a.sound, data)) name = a.sound.substr(a.sound.rfind('/') + 1);
  }
  if (name == "chime.wav") data = chimeWav();
  const std::string path = plat::join(dir_, "sound-" + name);
  std::error_code ec;
  const auto size = std::filesystem::file_size(plat::pathOf(path), ec);
  if (!ec && size == data.size()) return path;
  std::filesystem::create_directories(plat::pathOf(dir_), ec);
  const std::string tmp = path + ".tmp";
  if (!plat::writeFileSynced(tmp, data).ok() || !plat::renameReplace(tmp, path).ok()) {
    std::filesystem::remove(plat::pathOf(tmp), ec);
    return std::filesystem::exists(plat::pathOf(path), ec) ? path : "";
  }
  return path;
}

plat::TrayMenu Resident::menu() const {
  plat::TrayMenu m;
  m.open = std::string(msg::kTrayOpen);
  m.quit = std::string(msg::kTrayQuit);
  const Schedule s = state_.keeper.schedule();
  if (auto next = nextAfter(s, std::max(s.handledUpTo, state_.keeper.now())))
    m.next = next->title + "  " + localClock(next->at);
  std::lock_guard lock(mu_);
  if (playing_) m.stop = stopLabel_.empty() ? std::string(msg::kTrayStop) : stopLabel_;
  return m;
}

void Resident::refreshTray() { io_.tray(menu()); }
