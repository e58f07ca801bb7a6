// The real ports and the real executable. ctest never runs these beside
// another test that uses the ports.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>
#include <utility>

#include <boost/asio.hpp>

#include "embedded.h"
#include "helpers.h"
#include "platform.h"
#include "server.h"
#include "store.h"

extern char** environ;

namespace {

namespace net = boost::asio;

bool portFree(std::uint16_t p) {
  net::io_context io;
  net::ip::tcp::acceptor a(io);
  boost::system::error_code ec;
  a.open(net::ip::tcp::v4(), ec);
  a.set_option(net::socket_base::reuse_address(true), ec);
  a.bind({net::ip::make_address("127.0.0.1"), p}, ec);
  return !ec;
}

struct Host {
  pid_t pid = -1;
  int err = -1;  // read end of the host's standard error
  std::string firstLine() {
    std::string line;
    char c;
    while (line.size() < 200 && ::read(err, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  int wait() {
    int st = 0;
    waitpid(pid, &st, 0);
    pid = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  ~Host() {
    if (pid > 0) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    if (err >= 0) ::close(err);
  }
};

// Runs the executable without a display, so it only serves and reports its
// address; `fileLimit` (soft, hard) bounds its descriptors when given, and
// `vars` are set in its environment.
void spawnHost(Host& h, const std::string& site = "http://127.0.0.1:9", std::pair<rlim_t, rlim_t> fileLimit = {0, 0},
               const std::vector<std::pair<std::string, std::string>>& vars = {}, const char* arg = nullptr) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("LOCALAPPDATA");  // an install offer would ask first
  setenv("FARSEL_SITE", site.c_str(), 1);
  h.pid = fork();
  ASSERT_GE(h.pid, 0);
  if (h.pid == 0) {
    dup2(fds[1], 2);
    ::close(fds[0]);
    ::close(fds[1]);
    if (fileLimit.first) {
      rlimit lim{fileLimit.first, fileLimit.second};
      setrlimit(RLIMIT_NOFILE, &lim);
    }
    for (const auto& [name, value] : vars) setenv(name.c_str(), value.c_str(), 1);
    char* argv[] = {const_cast<char*>(FARSEL_HOST_BIN), const_cast<char*>(arg), nullptr};
    execve(FARSEL_HOST_BIN, argv, environ);
    _exit(127);
  }
  ::close(fds[1]);
  h.err = fds[0];
}

bool allPortsFree() {
  for (std::uint16_t p = 47811; p <= 47820; ++p)
    if (!portFree(p)) return false;
  return true;
}

TEST(Start, ExecutableServesBuiltInPayloadAndGuestEndsAtOnce) {
  if (!allPortsFree()) GTEST_SKIP() << "ports 47811-47820 are in use by another program";
  TempData data;
  Host first;
  spawnHost(first);
  const std::string url = first.firstLine();
  ASSERT_EQ(url, "http://127.0.0.1:47811/");

  Manifest m;
  ASSERT_EQ(readManifest(*embeddedTree(), m).text(), "");
  EXPECT_EQ(request(47811, "GET", "/__farsel/ping").body, "farsel-app");
  EXPECT_EQ(request(47811, "GET", "/__farsel/version").body, m.version);
  Reply page = request(47811, "GET", "/");
  EXPECT_NE(page.body.find("name=\"app-version\" content=\"" + m.shell + "\""), std::string::npos);

  // A second start finds the first by its ping, reports the same address
  // and ends without waiting.
  Host second;
  spawnHost(second);
  EXPECT_EQ(second.firstLine(), url);
  EXPECT_EQ(second.wait(), 0);
  EXPECT_EQ(request(47811, "GET", "/__farsel/ping").body, "farsel-app");
}

// What an update or an uninstall does first: the serving copy ends and
// frees its port.
TEST(Start, QuitRequestEndsTheServingCopy) {
  if (!allPortsFree()) GTEST_SKIP() << "ports 47811-47820 are in use by another program";
  TempData data;
  Host serving;
  spawnHost(serving);
  ASSERT_EQ(serving.firstLine(), "http://127.0.0.1:47811/");
  const plat::QuitResult r = plat::requestQuit(std::chrono::seconds(10));
  EXPECT_TRUE(r.asked);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(serving.wait(), 0);
  EXPECT_TRUE(portFree(47811));
  // Nobody left: asking again finds no one.
  EXPECT_FALSE(plat::requestQuit(std::chrono::seconds(1)).asked);
}

TEST(Start, SkipsForeignListenerAndFindsItselfAgain) {
  if (!portFree(47811) || !portFree(47812)) GTEST_SKIP() << "ports 47811-47812 are in use by another program";
  TempData data;
  // A foreign program on 47811 that answers something else.
  net::io_context io;
  net::ip::tcp::acceptor foreign(io, {net::ip::make_address("127.0.0.1"), 47811});
  std::thread answer([&] {
    for (int i = 0; i < 2; ++i) {
      net::ip::tcp::socket s(io);
      foreign.accept(s);
      char buf[1024];
      boost::system::error_code ec;
      s.read_some(net::buffer(buf), ec);
      net::write(s, net::buffer(std::string("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nother")), ec);
    }
  });
  initRoot(testState().current);
  PortClaim r = claimPort();
  EXPECT_EQ(r.status.text(), "");
  ASSERT_TRUE(r.listener);
  EXPECT_EQ(r.url, "http://127.0.0.1:47812/");
  serve(r.listener, testState());
  EXPECT_TRUE(isOurs("127.0.0.1:47812"));

  PortClaim again = claimPort();
  EXPECT_EQ(again.status.text(), "");
  EXPECT_FALSE(again.listener);
  EXPECT_EQ(again.url, r.url);
  answer.join();
}

// Started at sign-in with background mode kept on, the host serves without
// a window and plays the next entry when it comes due (through a stand-in
// player, on a clock set a moment before the entry); with the mode off it
// ends at once.
TEST(Start, BackgroundStartStaysAndPlaysTheDueEntry) {
  // The in-process server of an earlier test may hold 47812; the host takes 47811.
  if (!portFree(47811)) GTEST_SKIP() << "port 47811 is in use by another program";
  TempData data;
  constexpr std::int64_t kAt = 1'800'000'000'000;
  const std::string kept = data.root + "/FarselApp/schedule.json";
  auto keep = [&](bool background) {
    writeFile(kept, std::string(R"({"background":)") + (background ? "true" : "false") +
                        R"(,"startAtSignIn":true,"entries":[{"at":)" + std::to_string(kAt) +
                        R"(,"id":"maghrib","title":"Maghrib","body":"Cairo","sound":"chime","stop":"Stop"}]})");
  };
  const std::string played = data.root + "/played";
  const std::string player = data.root + "/player.sh";
  writeFile(player, "#!/bin/sh\necho \"$@\" >>'" + played + "'\n");
  std::filesystem::permissions(player, std::filesystem::perms::owner_all);
  const std::vector<std::pair<std::string, std::string>> vars = {
      {"FARSEL_TEST_NOW", std::to_string(kAt - 1500)}, {"FARSEL_TEST_PLAYER", player}, {"PATH", "/nonexistent"}};

  keep(false);
  {
    Host off;
    spawnHost(off, "http://127.0.0.1:9", {0, 0}, vars, "--background");
    EXPECT_EQ(off.wait(), 0);
  }

  keep(true);
  Host host;
  spawnHost(host, "http://127.0.0.1:9", {0, 0}, vars, "--background");
  for (int i = 0; i < 100 && !std::filesystem::exists(played); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(readFile(played), data.root + "/FarselApp/sound-chime.wav\n");
  EXPECT_EQ(request(47811, "GET", "/__farsel/ping").body, "farsel-app");
  EXPECT_NE(request(47811, "GET", "/__farsel/schedule").body.find("\"background\":true"), std::string::npos);
  // Still there, and the entry played once.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(waitpid(host.pid, nullptr, WNOHANG), 0);
  EXPECT_EQ(readFile(played), data.root + "/FarselApp/sound-chime.wav\n");
}

// Ping answers within `seconds` (a slow, sanitized build on a busy machine
// needs a while to work through thousands of connections).
bool answersWithin(int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  do {
    if (isOurs("127.0.0.1:47811")) return true;
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

// Under the usual soft limit of 1,024 descriptors the host raises its own
// limit, so it still answers while 2,000 connections are held open.
TEST(Start, PingAnswersWhileThousandsOfConnectionsAreHeld) {
  // The in-process server of an earlier test may hold 47812; the host takes 47811.
  if (!portFree(47811)) GTEST_SKIP() << "port 47811 is in use by another program";
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  if (lim.rlim_max < 4200) GTEST_SKIP() << "the hard descriptor limit is too low for this test";
  if (lim.rlim_cur < 4200) {
    lim.rlim_cur = 4200;
    setrlimit(RLIMIT_NOFILE, &lim);
  }
  TempData data;
  Host host;
  spawnHost(host, "http://127.0.0.1:9", {1024, lim.rlim_max});
  ASSERT_EQ(host.firstLine(), "http://127.0.0.1:47811/");
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < 2000; ++i) {
    held.push_back(std::make_unique<RawClient>(47811));
    held.back()->send("GET /__farsel/ping HTTP/1.1\r\nHost: 127.0.0.1:47811\r\n\r\n");
  }
  EXPECT_TRUE(answersWithin(30));
  EXPECT_NE(held.back()->readSome().find("farsel-app"), std::string::npos);
}

// CPU ticks (user and system) the process has used so far.
long cpuTicks(pid_t pid) {
  std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream in(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// Out of descriptors, the acceptor waits instead of spinning, and serves
// again once connections close.
TEST(Start, AcceptorRestsAtTheDescriptorLimit) {
#ifdef __SANITIZE_ADDRESS__
  // Not for the sanitized build: UBSan's vptr check, meeting a type it has
  // not cached, learns whether it may read the object by writing it into a
  // pipe. With every descriptor taken the pipe cannot be made, so it reports
  // a sound object as having an invalid vptr and ends the host (seen in
  // asio's service lookup when the failed accept makes its empty socket).
  // Its runtime offers no way to turn that one check off for this host.
  GTEST_SKIP() << "the sanitizers' own checks need free descriptors";
#endif
  // The in-process server of an earlier test may hold 47812; the host takes 47811.
  if (!portFree(47811)) GTEST_SKIP() << "port 47811 is in use by another program";
  TempData data;
  Host host;
  spawnHost(host, "http://127.0.0.1:9", {64, 64});
  ASSERT_EQ(host.firstLine(), "http://127.0.0.1:47811/");
  {
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 100; ++i) held.push_back(std::make_unique<RawClient>(47811));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long before = cpuTicks(host.pid);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long used = cpuTicks(host.pid) - before;
    EXPECT_LT(used, sysconf(_SC_CLK_TCK) / 4) << "the host used " << used << " ticks in one second";
  }
  EXPECT_TRUE(answersWithin(30));
}

// The host ends when its window closes while clients keep it busy. The end
// must not tear down what the serving threads still use (a sanitized build
// reports any such touch; a plain one may crash or hang). No update pass is
// running: one would hold the active payload and hide its early release.
TEST(Start, EndsCleanlyWhileRequestsAreInFlight) {
  // The in-process server of an earlier test may hold 47812; the host takes 47811.
  if (!portFree(47811)) GTEST_SKIP() << "port 47811 is in use by another program";
  TempData data;
  // A display, and a browser found through LOCALAPPDATA (which then also
  // holds the data folder): its window stays open until the test closes it.
  const std::string browser = data.root + "/Microsoft/Edge/Application/msedge.exe";
  writeFile(browser, "#!/bin/sh\n: >'" + data.root + "/opened'\nwhile [ ! -e '" + data.root +
                         "/close' ]; do sleep 0.05; done\n");
  std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
  Host host;
  // A sanitized host that ran the static destructors on its way out would
  // print statistics after them: the threads, still serving, then meet
  // freed objects while AddressSanitizer watches.
  spawnHost(host, "http://127.0.0.1:9", {0, 0},
            {{"DISPLAY", ":99"}, {"LOCALAPPDATA", data.root}, {"ASAN_OPTIONS", "atexit=1:print_stats=1"}});
  ASSERT_TRUE(answersWithin(30));
  for (int i = 0; i < 3000 && !std::filesystem::exists(data.root + "/opened"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(std::filesystem::exists(data.root + "/opened")) << "the host opened no window";
  const auto opened = std::chrono::steady_clock::now();

  std::atomic<bool> stop{false};
  std::atomic<int> served{0};
  // Pipelined requests on kept connections: the host always has requests
  // to work on, so its end falls amid them.
  std::string batch;
  for (int i = 0; i < 100; ++i) batch += "GET /__farsel/version HTTP/1.1\r\nHost: 127.0.0.1:47811\r\n\r\n";
  std::vector<std::thread> askers;
  for (int i = 0; i < 4; ++i)
    askers.emplace_back([&] {
      char buf[64 * 1024];
      while (!stop) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(47811);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
          while (!stop && ::send(fd, batch.data(), batch.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(batch.size())) {
            int seen = 0;
            for (ssize_t n; seen < 100 && (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
              for (std::string_view got(buf, static_cast<std::size_t>(n)); got.find(" 200 ") != std::string_view::npos;)
                ++seen, got.remove_prefix(got.find(" 200 ") + 5);
            if (seen < 100) break;
            served += seen;
          }
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  // A window that closes within moments of opening was handed to a running
  // browser, and the host would stay; this one was open long enough.
  std::this_thread::sleep_until(opened + std::chrono::milliseconds(8500));
  writeFile(data.root + "/close", "");
  int status = -1;
  for (int i = 0; i < 400 && waitpid(host.pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop = true;
  for (auto& t : askers) t.join();
  ASSERT_NE(status, -1) << "the host did not end";
  host.pid = -1;
  std::string err;
  char buf[4096];
  for (ssize_t n; (n = ::read(host.err, buf, sizeof buf)) > 0;) err.append(buf, static_cast<std::size_t>(n));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status << "\n" << err;
  EXPECT_EQ(err.find("ERROR: AddressSanitizer"), std::string::npos) << err.substr(0, 4000);
  EXPECT_EQ(err.find("runtime error"), std::string::npos) << err.substr(0, 4000);
  EXPECT_GT(served.load(), 0);
}

// An update pass against a slow publisher, the host killed at seeded random
// moments of it: every next start serves a payload whose every file matches
// its manifest, and leaves no staging folder behind.
TEST(Start, KilledUpdatesLeaveAConsistentStore) {
  // The in-process server of an earlier test may hold 47812; the host takes 47811.
  if (!portFree(47811)) GTEST_SKIP() << "port 47811 is in use by another program";
  TempData data;
  FakePublisher pub;
  Manifest builtIn;
  ASSERT_TRUE(readManifest(*embeddedTree(), builtIn).ok());
  // Each run publishes a newer payload: a few changed files, slow to fetch,
  // and one large unchanged one that the pass copies.
  auto publish = [&](int run) {
    std::map<std::string, std::string> files = {{"index.html", "page " + std::to_string(run)},
                                                {"quran.json", std::string(512u << 10, 'q')}};
    for (int i = 0; i < 6; ++i) files["src/m" + std::to_string(i) + ".js"] = "module " + std::to_string(run * 10 + i);
    Manifest m;
    pub.setPayload(files, manifestFor(files, builtIn.built + 1000 + run, &m));
    for (int i = 0; i < 6; ++i) {
      const std::string name = "src/m" + std::to_string(i) + ".js";
      pub.set("/quran/" + name, {200, files[name], 15});
    }
    return m.version;
  };
  auto served = [&]() {
    initRoot(testState().current);
    auto cur = testState().current.load();
    for (const auto& [name, e] : cur->man.files) {
      std::string bytes;
      EXPECT_TRUE(cur->fsys->readAll(name, bytes)) << name;
      EXPECT_EQ(plat::sha256hex(bytes), e.hash) << name;
    }
    for (const auto& e : std::filesystem::directory_iterator(data.store))
      EXPECT_FALSE(e.path().string().ends_with(".part")) << e.path();
    return cur->man.version;
  };

  // A whole pass first, to learn how long one takes.
  std::string expect = builtIn.version;
  auto t0 = std::chrono::steady_clock::now();
  {
    Host h;
    spawnHost(h, pub.site());
    ASSERT_EQ(h.firstLine(), "http://127.0.0.1:47811/");
    const std::string v = publish(0);
    EXPECT_EQ(request(47811, "GET", "/__farsel/update").body, v);
    kill(h.pid, SIGKILL);
    h.wait();
    expect = v;
  }
  const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
  EXPECT_EQ(served(), expect);

  std::mt19937 rng(20261216);
  std::uniform_int_distribution<int> moment(0, static_cast<int>(whole.count() * 12 / 10));
  int switched = 0, kept = 0;
  for (int run = 1; run <= 50; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Host h;
    spawnHost(h, pub.site());
    ASSERT_EQ(h.firstLine(), "http://127.0.0.1:47811/");
    EXPECT_EQ(request(47811, "GET", "/__farsel/version").body, expect);
    const std::string next = publish(run);
    RawClient trigger(47811);
    trigger.send("GET /__farsel/update HTTP/1.1\r\nHost: 127.0.0.1:47811\r\n\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(moment(rng)));
    kill(h.pid, SIGKILL);
    h.wait();
    const std::string now = served();
    if (now == next) ++switched;
    else ++kept;
    expect = now;
  }
  // The moments fell both before and after the switch.
  EXPECT_GT(switched, 0);
  EXPECT_GT(kept, 0);
}

}  // namespace
