// Host tests that need Linux's own facilities: /proc, fork, resource limits
// and symbolic links. The Windows test run leaves them out.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "helpers.h"
#include "keeper.h"
#include "messages.h"
#include "platform.h"
#include "resident.h"
#include "server.h"
#include "store.h"
#include "update_fixture.h"
#include "updater.h"

namespace fs = std::filesystem;

namespace {

long statusKb(const char* field) {
  std::istringstream in(readFile("/proc/self/status"));
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

int threadCount() {
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/task")) n += e.is_directory();
  return n;
}


// Update requests dropped by their clients while a slow pass runs: no thread
// per request, and the waiting requests share the pass that follows.
TEST_F(Update, DroppedRequestsSharePassesOnOneWorker) {
  const std::uint16_t port = testServerPort();
  pub.setPayload(kOld, manifestFor(kOld, 100));  // nothing new: each pass fetches only the manifest
  pub.set("/quran/app-manifest.json", {200, manifestFor(kOld, 100), 200});
  ASSERT_EQ(request(port, "GET", "/__farsel/update").status, 200);
  const int threads = threadCount();
  const long vm = statusKb("VmSize:");
  const int passes = pub.count("/quran/app-manifest.json");

  for (int i = 0; i < 2000; ++i) RawClient(port).send("GET /__farsel/update HTTP/1.1\r\nHost: " + hostOf(port) + "\r\n\r\n");
  // The last pass ends once the publisher has been quiet for a while.
  for (int quiet = 0, seen = -1; quiet < 8; std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
    const int now = pub.count("/quran/app-manifest.json");
    quiet = now == seen ? quiet + 1 : 0;
    seen = now;
  }
  EXPECT_LE(threadCount(), threads + 1);
  EXPECT_LT(statusKb("VmSize:") - vm, 512 * 1024);
  const int more = pub.count("/quran/app-manifest.json") - passes;
  EXPECT_GE(more, 1);
  EXPECT_LE(more, 20) << "requests should share passes";
  Reply after = request(port, "GET", "/__farsel/update");
  EXPECT_EQ(after.status, 200);
  EXPECT_EQ(after.body, testState().current.load()->man.version);
}

// With no descriptor free, libcurl cannot be loaded: the pass says so.
TEST_F(Update, UnloadableHttpLibraryIsThePassError) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = 64;
    setrlimit(RLIMIT_NOFILE, &lim);
    while (::open("/dev/null", O_RDONLY) >= 0) {
    }
    const std::string err = testState().updater.checkUpdate().text();
    (void)!::write(out[1], err.data(), err.size());
    _exit(0);
  }
  ::close(out[1]);
  std::string err;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the pass ended the process";
  EXPECT_EQ(err.rfind("libcurl unavailable: ", 0), 0u) << err;
}

// A link planted where the pass writes is not followed.
TEST_F(Update, LinksInTheStoreAreNotFollowed) {
  writeFile(data.root + "/victim", "untouched");
  fs::create_directories(data.store);
  fs::create_symlink(data.root + "/victim", data.store + "/current.txt.tmp");
  EXPECT_NE(testState().updater.checkUpdate().text(), "");
  EXPECT_EQ(readFile(data.root + "/victim"), "untouched");
}

// Clients that ask for a large downloaded file and never read it hold at
// most what their sockets buffer, never a copy of the file each.
TEST(ServerMemory, StalledReadersOfADiskFileKeepMemoryFlat) {
  TempData data;
  const std::string dir = data.root + "/payload";
  writeFile(dir + "/big.bin", std::string(32u << 20, 'b'));
  auto root = std::make_shared<AppRoot>();
  root->fsys = std::make_shared<DiskFs>(dir, std::vector<std::string>{"big.bin"});
  testState().current.store(root);
  ASSERT_EQ(request(testServerPort(), "HEAD", "/big.bin")["content-length"], std::to_string(32u << 20));

  const long before = statusKb("VmRSS:");
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 50; ++i) {
    clients.push_back(std::make_unique<RawClient>(testServerPort()));
    clients.back()->send("GET /big.bin HTTP/1.1\r\nHost: " + hostOf(testServerPort()) + "\r\n\r\n");
  }
  // Let the server fill every socket's buffers.
  for (auto& c : clients) c->readSome();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long grown = statusKb("VmRSS:") - before;
  EXPECT_LT(grown, 100 * 1024) << "resident memory grew by " << grown << " KiB";
  clients.clear();
  EXPECT_EQ(request(testServerPort(), "GET", "/__farsel/ping").body, "farsel-app");
}

// A listed file that cannot be opened for want of a descriptor is
// unavailable (the server answers 503), not missing; once a descriptor is
// free it opens, and stays open without one.
TEST(StoreLimits, DiskFileWithoutADescriptorIsUnavailableNotMissing) {
  TempData data;
  writeFile(data.root + "/p/a.txt", "abc");
  const DiskFs tree(data.root + "/p", {"a.txt"});
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int open = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) open += !e.is_directory();
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = static_cast<rlim_t>(open + 8);
    setrlimit(RLIMIT_NOFILE, &lim);
    std::vector<int> held;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) held.push_back(fd);
    Entry e;
    int fails = 0;
    if (!tree.open("a.txt", e) || !e.unavailable) fails |= 1;
    ::close(held.back());
    if (!tree.open("a.txt", e) || e.unavailable || e.mem != "abc") fails |= 2;
    (void)::open("/dev/null", O_RDONLY);  // the descriptor limit reached again
    if (!tree.open("a.txt", e) || e.mem != "abc") fails |= 4;
    _exit(fails);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed steps (bits): " << WEXITSTATUS(status);
}

// A notify-send of its own on PATH: "--help" prints the folder's help file;
// a notice writes its arguments to args.<its first word of the title> and
// its id to pid.<same>, and with an action waits (up to about a minute)
// for the file "click", whose text it prints as the action taken.
struct StandInNotifySend {
  explicit StandInNotifySend(const std::string& help) : path_(plat::env("PATH")) {
    writeFile(dir + "/help", help);
    writeFile(dir + "/notify-send",
              "#!/bin/sh\n"
              "d=$(dirname \"$0\")\n"
              "if [ \"$1\" = --help ]; then cat \"$d/help\"; exit 0; fi\n"
              "eval \"t=\\${$(($# - 1))}\"; t=${t%% *}\n"
              "echo $$ > \"$d/pid.$t\"\n"
              "printf '%s\\n' \"$@\" > \"$d/args.tmp\"; mv \"$d/args.tmp\" \"$d/args.$t\"\n"
              "case \"$*\" in *--action*) ;; *) exit 0 ;; esac\n"
              "i=0; while [ ! -e \"$d/click\" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i + 1)); done\n"
              "cat \"$d/click\" 2>/dev/null\n");
    fs::permissions(dir + "/notify-send", fs::perms::owner_all);
    plat::setEnv("PATH", dir + ":" + path_);
  }
  ~StandInNotifySend() { plat::setEnv("PATH", path_); }
  // The arguments of the notice titled `word ...`, once it has started.
  std::string args(const std::string& word) const {
    const std::string f = dir + "/args." + word;
    for (int i = 0; i < 500 && !fs::exists(f); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(f) ? readFile(f) : "(never shown)";
  }
  pid_t pid(const std::string& word) const { return std::stoi(readFile(dir + "/pid." + word)); }
  TempData data;
  const std::string dir = data.root;

 private:
  std::string path_;
};

bool endsWithin(pid_t pid, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (::kill(pid, 0) == 0 || errno != ESRCH) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A click on the notice opens the app window. The resident loop never waits
// for the notice, the title and body reach notify-send as plain arguments,
// and only the latest notice waits for its click (one child at a time).
TEST(Notice, ClickOnTheLatestNoticeOpensTheWindow) {
  StandInNotifySend ns("Application Options:\n  -A, --action=[NAME=]Text...\n  -w, --wait\n");
  std::promise<std::string> opened;
  const auto shown = std::chrono::steady_clock::now();
  plat::notify("Fajr $(touch pwned) \"q\"", "Cairo; `id`", [&] { opened.set_value("Fajr"); });
  EXPECT_LT(std::chrono::steady_clock::now() - shown, std::chrono::seconds(1));
  EXPECT_EQ(ns.args("Fajr"), "--app-name=Farsel\n--action=default=" + std::string(msg::kTrayOpen) +
                                 "\n--wait\n--\nFajr $(touch pwned) \"q\"\nCairo; `id`\n");
  const pid_t fajr = ns.pid("Fajr");

  plat::notify("Dhuhr", "Cairo", [&] { opened.set_value("Dhuhr"); });
  ASSERT_NE(ns.args("Dhuhr"), "(never shown)");
  EXPECT_TRUE(endsWithin(fajr, std::chrono::seconds(5))) << "the earlier notice still waits";
  writeFile(ns.dir + "/click", "default\n");
  auto clicked = opened.get_future();
  ASSERT_EQ(clicked.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the click opened nothing";
  EXPECT_EQ(clicked.get(), "Dhuhr");
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
  EXPECT_TRUE(endsWithin(ns.pid("Dhuhr"), std::chrono::seconds(5)));
}

// A notify-send without actions shows the notice as it always has.
TEST(Notice, WithoutActionsTheNoticeIsOnlyShown) {
  StandInNotifySend ns("Application Options:\n  -u, --urgency=LEVEL\n");
  plat::notify("Asr", "Cairo", [] {});
  EXPECT_EQ(ns.args("Asr"), "--app-name=Farsel\n--\nAsr\nCairo\n");
}

int entriesUnder(const std::string& dir) {
  return static_cast<int>(std::distance(fs::recursive_directory_iterator(dir), {}));
}

// This process's children, reaped or not.
int childCount() {
  const std::string self = std::to_string(::getpid());
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string stat = fs::is_directory(e.path() / "task") ? readFile((e.path() / "stat").string()) : "";
    // pid (name) state ppid ...: the name may hold spaces, never ") ".
    if (std::size_t close = stat.rfind(") "); close != std::string::npos) {
      std::istringstream rest(stat.substr(close + 2));
      std::string state, ppid;
      rest >> state >> ppid;
      n += ppid == self;
    }
  }
  return n;
}

struct Held {
  int fds, threads, children, files;
};

// A resident host runs for weeks: two weeks of schedules, heartbeats,
// notices and sounds through the platform's own player and notify-send
// (stand-ins) leave it holding what it held after the first day: no
// descriptor, thread, child or file more.
TEST(Resident, HoldsNoMoreAfterWeeksThanAfterADay) {
  if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc here";
  constexpr std::int64_t kDay = 86'400'000, kHour = 3'600'000, kStart = 1'800'000'000'000;
  StandInNotifySend ns("  -A, --action=[NAME=]Text...\n  -w, --wait\n");
  writeFile(ns.dir + "/player", "#!/bin/sh\nexit 0\n");
  fs::permissions(ns.dir + "/player", fs::perms::owner_all);
  plat::setEnv("FARSEL_TEST_PLAYER", ns.dir + "/player");
  const std::string dir = ns.dir + "/FarselApp";

  std::atomic<std::int64_t> now{kStart};
  HostState state([&now] { return now.load(); });
  state.current.store(memPayload({{"audio/talwa.mp3", "ID3 adhan"}}, 100));
  state.keeper.load(dir);
  const std::pair<std::int64_t, const char*> day[] = {
      {5 * kHour, "audio/talwa.mp3"}, {13 * kHour / 2, ""}, {12 * kHour, "chime"}, {31 * kHour / 2, "audio/talwa.mp3"}, {18 * kHour, "chime"}};
  auto post = [&](std::int64_t from, bool background) {
    nlohmann::json entries = nlohmann::json::array();
    for (int d = 0; d < 7; ++d)
      for (const auto& [at, sound] : day)
        entries.push_back({{"at", from + d * kDay + at}, {"id", "fajr"}, {"title", "Fajr"}, {"body", "Cairo"}, {"sound", sound}, {"stop", "Stop"}});
    bool rejected = false, signIn = false;
    const std::string body = nlohmann::json{{"background", background}, {"entries", entries}}.dump();
    return state.keeper.post(body, [](const std::string&) { return true; }, rejected, signIn).text();
  };
  ASSERT_EQ(post(kStart, true), "");

  std::atomic<int> notices{0};
  AlertIo io = AlertIo::system([] {}, {});
  io.notify = [&notices, shown = io.notify](const std::string& title, const std::string& body) {
    shown(title, body);
    ++notices;
  };
  Resident resident(state, io, dir);
  const Held before{static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), {})), threadCount(), 0, 0};
  // Ends with the test however it ends: background off ends the loop.
  struct Loop {
    std::thread t;
    std::function<void()> stop;
    ~Loop() {
      stop();
      t.join();
    }
  } loop{std::thread([&resident] { resident.run(); }), [&] {
    writeFile(ns.dir + "/click", "default\n");  // the last notice stops waiting
    EXPECT_EQ(post(now, false), "");
    plat::setEnv("FARSEL_TEST_PLAYER", "");
  }};

  // Each day: the page posts the week ahead, a window opens and closes,
  // another goes without a word, and the day's entries come due.
  auto live = [&](int d) {
    const std::int64_t start = kStart + d * kDay;
    now = start + 60'000;
    if (d > 0) EXPECT_EQ(post(start, true), "");
    state.keeper.heartbeat("page-" + std::to_string(d), true);
    now += 60'000;
    state.keeper.heartbeat("page-" + std::to_string(d), false);
    state.keeper.heartbeat("gone-" + std::to_string(d), true);
    for (const auto& [at, sound] : day) {
      const int seen = notices;
      now = start + at;
      state.keeper.wake();
      for (int i = 0; i < 500 && notices == seen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_EQ(notices, seen + 1) << "day " << d << " missed an entry";
    }
  };
  // What the host holds once its sounds have ended and only the day's last
  // notice waits for its click (or after ten seconds).
  auto settled = [&](const Held& limit) {
    Held h{};
    for (int i = 0; i < 1000; ++i) {
      h = {static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), {})), threadCount(), childCount(),
           entriesUnder(dir)};
      if (h.fds <= limit.fds && h.threads <= limit.threads && h.children <= limit.children && h.files <= limit.files) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return h;
  };

  // After the first day: what it held before, the loop's own thread, and
  // the waiting notice's thread, pipe and notify-send. After two weeks: no
  // more than that.
  live(0);
  const Held first = settled({before.fds + 1, before.threads + 2, 1, 1 << 20});
  for (int d = 1; d < 14; ++d) live(d);
  const Held last = settled(first);
  EXPECT_LE(last.fds, first.fds);
  EXPECT_LE(last.threads, first.threads);
  EXPECT_LE(last.children, first.children);
  EXPECT_LE(last.files, first.files);
}

}  // namespace
