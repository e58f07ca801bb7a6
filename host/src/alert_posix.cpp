// Linux side of the resident host's sounds and notices: players and
// notify-send found on PATH, run with their arguments (never a shell). No
// notification area here.
#include "platform.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

extern char** environ;

namespace plat {
namespace {

// The first program of `names` in a folder of PATH.
std::string onPath(std::initializer_list<const char*> names) {
  const std::string path = env("PATH");
  for (const char* n : names) {
    for (std::size_t a = 0; a <= path.size();) {
      std::size_t b = path.find(':', a);
      if (b == std::string::npos) b = path.size();
      if (b > a) {
        const std::string p = join(path.substr(a, b - a), n);
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0) return p;
      }
      a = b + 1;
    }
  }
  return "";
}

// Starts `exe` with `args`, its standard output discarded; -1 on failure.
pid_t run(const std::string& exe, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

std::mutex soundMu;
pid_t soundPid = -1;

// The autostart entry's Exec line: each argument quoted, with the quoting
// rule's backslashes doubled again for the file's own escapes, and "%"
// (a field code there) doubled.
std::string execLine(const std::vector<std::string>& args) {
  std::string line;
  for (const auto& a : args) {
    if (!line.empty()) line += ' ';
    line += '"';
    for (char c : a) {
      if (c == '"' || c == '`' || c == '$') line += "\\\\";
      if (c == '\\') line += "\\\\\\";
      if (c == '%') line += '%';
      line += c;
    }
    line += '"';
  }
  return line;
}

std::string autostartFile() {
  std::string config = env("XDG_CONFIG_HOME");
  if (config.empty()) config = env("HOME").empty() ? "" : join(env("HOME"), ".config");
  return config.empty() ? "" : join(join(config, "autostart"), "farsel.desktop");
}

}  // namespace

bool playSound(const std::string& path, std::function<void()> onEnd) {
  stopSound();
  std::string exe;
  std::vector<std::string> args;
  // Tests name a program of their own that stands in for the player; it is
  // run like one, with the sound file as its only argument.
  if (std::string test = env("FARSEL_TEST_PLAYER"); !test.empty()) {
    exe = test;
    args = {path};
  } else if (path.ends_with(".wav")) {
    if (exe = onPath({"paplay", "pw-play", "aplay"}); !exe.empty()) args = {path};
  } else if (exe = onPath({"ffplay"}); !exe.empty()) {
    args = {"-nodisp", "-autoexit", "-loglevel", "quiet", path};
  } else if (exe = onPath({"mpg123"}); !exe.empty()) {
    args = {"-q", path};
  } else if (exe = onPath({"paplay", "pw-play"}); !exe.empty()) {
    args = {path};
  }
  const pid_t pid = exe.empty() ? -1 : run(exe, args);
  if (pid < 0) {
    std::fprintf(stderr, "farsel: no sound player found on PATH (ffplay, mpg123, paplay): %s\n", path.c_str());
    std::fflush(stderr);
    return false;
  }
  {
    std::lock_guard lock(soundMu);
    soundPid = pid;
  }
  std::thread([pid, onEnd = std::move(onEnd)] {
    reap(pid);
    {
      std::lock_guard lock(soundMu);
      if (soundPid == pid) soundPid = -1;
    }
    if (onEnd) onEnd();
  }).detach();
  return true;
}

void stopSound() {
  std::lock_guard lock(soundMu);
  if (soundPid > 0) ::kill(soundPid, SIGTERM);
  soundPid = -1;
}

void notify(const std::string& title, const std::string& body, std::function<void()>) {
  if (std::string exe = onPath({"notify-send"}); !exe.empty()) {
    if (pid_t pid = run(exe, {"--app-name=Farsel", "--", title, body}); pid > 0) {
      std::thread([pid] { reap(pid); }).detach();
      return;
    }
  }
  std::fprintf(stderr, "farsel: %s: %s\n", title.c_str(), body.c_str());
  std::fflush(stderr);
}

bool showTray(const TrayMenu&, TrayActions) { return false; }
void updateTray(const TrayMenu&) {}
void hideTray() {}

Status startAtSignIn(bool on, const std::string& exe) {
  const std::string file = autostartFile();
  if (file.empty()) return Status::fail("no configuration folder");
  std::error_code ec;
  if (!on) {
    std::filesystem::remove(file, ec);
    return {};
  }
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  const std::string entry = "[Desktop Entry]\nType=Application\nName=Farsel\nExec=" + execLine({exe, "--background"}) +
                            "\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n";
  const std::string tmp = file + ".tmp";
  if (Status st = writeFileSynced(tmp, entry); !st.ok()) return st;
  return renameReplace(tmp, file);
}

}  // namespace plat
