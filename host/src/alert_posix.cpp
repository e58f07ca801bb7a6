// Linux side of the resident host's sounds and notices: players and
// notify-send found on PATH, run with their arguments (never a shell). No
// notification area here.
#include "platform.h"

#include "fd_posix.h"
#include "messages.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// Starts `exe` with `args`, its standard output going to `out` when given,
// else discarded; -1 on failure.
pid_t run(const std::string& exe, const std::vector<std::string>& args, int out = -1) {
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (out >= 0) posix_spawn_file_actions_adddup2(&fa, out, 1);
  else posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Runs `exe` with `args` to its end and returns what it wrote to standard
// output (the first 64 KiB; the rest is read and dropped so that it never
// stalls on a full pipe). `watch` gets its id once it runs and -1 once its
// output has ended, while the id still names it.
std::string outputOf(const std::string& exe, const std::vector<std::string>& args,
                     const std::function<void(pid_t)>& watch = {}) {
  constexpr std::size_t kLimit = 64u << 10;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return "";
  Fd in(ends[0]), out(ends[1]);
  const pid_t pid = run(exe, args, out.get());
  out.close();  // the child's copy is the pipe's only writer now
  if (pid < 0) return "";
  if (watch) watch(pid);
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (text.size() < kLimit) text.append(buf, std::min(static_cast<std::size_t>(n), kLimit - text.size()));
  }
  if (watch) watch(-1);
  reap(pid);
  return text;
}

std::mutex soundMu;
pid_t soundPid = -1;

std::mutex noticeMu;
pid_t noticePid = -1;  // the notify-send that waits for a click

// notify-send from libnotify 0.7.10 on offers actions: it then stays while
// the notice is up and prints the name of the action taken, "default" for a
// click on the notice itself. An older one shows the notice only. One notice
// at a time waits for its click: a new one ends the wait of the one before.
void showNotice(const std::string& exe, const std::string& title, const std::string& body,
                const std::function<void()>& onClick) {
  try {
    const std::string help = onClick ? outputOf(exe, {"--help"}) : "";
    const bool clickable = help.find("--action") != std::string::npos;
    std::vector<std::string> args{"--app-name=Farsel"};
    if (clickable) args.push_back("--action=default=" + std::string(msg::kTrayOpen));
    if (clickable && help.find("--wait") != std::string::npos) args.push_back("--wait");
    args.insert(args.end(), {"--", title, body});
    const std::string said = outputOf(exe, args, [mine = pid_t{-1}](pid_t pid) mutable {
      std::lock_guard lock(noticeMu);
      if (pid > 0) {
        if (noticePid > 0) ::kill(noticePid, SIGTERM);
        noticePid = mine = pid;
      } else if (noticePid == mine) {
        noticePid = -1;
      }
    });
    if (clickable && (said == "default" || said.starts_with("default\n"))) onClick();
  } catch (...) {
    // Only this notice's wait ends.
  }
}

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

void notify(const std::string& title, const std::string& body, std::function<void()> onClick) {
  if (std::string exe = onPath({"notify-send"}); !exe.empty()) {
    try {
      // Off the caller's thread: the notice may wait for its click.
      std::thread(showNotice, exe, title, body, std::move(onClick)).detach();
      return;
    } catch (const std::exception&) {
      // Said on standard error below.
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
