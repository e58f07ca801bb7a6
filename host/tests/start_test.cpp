// The real ports and the real executable. ctest never runs these beside
// another test that uses the ports.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

#include <boost/asio.hpp>

#include "embedded.h"
#include "helpers.h"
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

// Runs the executable without a display, so it only serves and reports its address.
void spawnHost(Host& h) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("FARSEL_SITE", "http://127.0.0.1:9", 1);
  char* argv[] = {const_cast<char*>(FARSEL_HOST_BIN), nullptr};
  ASSERT_EQ(posix_spawn(&h.pid, FARSEL_HOST_BIN, &fa, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  h.err = fds[0];
}

TEST(Start, ExecutableServesBuiltInPayloadAndGuestEndsAtOnce) {
  for (std::uint16_t p = 47811; p <= 47820; ++p)
    if (!portFree(p)) GTEST_SKIP() << "port " << p << " is in use by another program";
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
  initRoot();
  PortClaim r = claimPort();
  EXPECT_EQ(r.status.text(), "");
  ASSERT_TRUE(r.listener);
  EXPECT_EQ(r.url, "http://127.0.0.1:47812/");
  serve(r.listener);
  EXPECT_TRUE(isOurs("127.0.0.1:47812"));

  PortClaim again = claimPort();
  EXPECT_EQ(again.status.text(), "");
  EXPECT_FALSE(again.listener);
  EXPECT_EQ(again.url, r.url);
  answer.join();
}

}  // namespace
