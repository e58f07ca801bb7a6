/*
 * Exercises the local HTTP server against a small in-memory payload: deadline scheduling, routing
 * and security headers, the Host check, HEAD, byte ranges, a payload read from disk, and size
 * limits on headers and bodies. Before each test the Server fixture builds a payload from kFiles
 * and stores it in testState().current, which the server reads for every request on
 * testServerPort(). The disk test swaps that root for a DiskFs-backed one and reruns checkRanges,
 * so both storage kinds answer the same range cases.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "deadlines.h"
#include "helpers.h"
#include "platform.h"
#include "server.h"
#include "store.h"

namespace {

// The serving threads' deadlines run in the order they fall due, each once,
// and a cancelled one never.
TEST(Deadlines, RunInOrderOfDueTimeUnlessCancelled) {
  using namespace std::chrono_literals;
  std::mutex mu;
  std::condition_variable cv;
  std::vector<int> ran;
  // note(n) copies n but shares mu, cv and ran, so the order of values in ran is the order the
  // callbacks actually ran.
  auto note = [&](int n) {
    return [&, n] {
      std::lock_guard lock(mu);
      ran.push_back(n);
      cv.notify_all();
    };
  };
  // Added out of order at 900, 500, 700 and 1 ms; with the 500 ms one cancelled well before it
  // falls due, the run order is 1 (1 ms), 2 (700 ms), 3 (900 ms).
  deadlines::add(900ms, note(3));
  const deadlines::Id dropped = deadlines::add(500ms, note(0));
  deadlines::add(700ms, note(2));
  deadlines::add(1ms, note(1));
  deadlines::cancel(dropped);
  std::unique_lock lock(mu);
  // If the cancelled deadline still ran, ran would reach three entries as {1, 0, 2} and the next
  // check would fail.
  ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return ran.size() == 3; }));
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// Chosen edge cases: an upper-case extension, an unmapped .mjs, a name without extension, a folder
// without index.html, an 11-byte file for ranges, and an empty file; stats.php is present yet must
// never be served.
const std::map<std::string, std::string> kFiles = {
    {"index.html", "<!doctype html>top"},
    {"sw.js", "// worker"},
    {"radio/index.html", "<p>radio</p>"},
    {"radio/sw.js", "// radio worker"},
    {"x", "x at the top"},
    {"stats.php", "never served"},
    {"img/LOGO.PNG", "png"},
    {"src/mod.mjs", "export {}"},
    {"noext", "raw"},
    {"empty/readme.txt", "folder without index"},
    {"digits.txt", "0123456789\n"},
    {"empty.txt", ""},
};

std::uint16_t port() { return testServerPort(); }

class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from a fresh root; the disk test replaces it later through the same shared
    // slot.
    root_ = memPayload(kFiles, 100);
    testState().current.store(root_);
  }
  std::shared_ptr<const AppRoot> root_;
};

TEST_F(Server, RoutesMethodsAndHeaders) {
  struct Case {
    const char *method, *target;
    int status;
    const char *type, *cache, *body;
  };
  // Held in a local string so the c_str() pointers in cases stay valid for the whole loop.
  const std::string version = root_->man.version;
  // A null type or body skips that check, but a null cache means Cache-Control must be absent;
  // paths are normalized and clamped at the top ("/../../x" gives x), %72 decodes to 'r', an
  // encoded backslash, a drive prefix or lowercase "get" is refused, and the control endpoints
  // accept any method and a query but not a trailing slash.
  const Case cases[] = {
      {"GET", "/", 200, "text/html; charset=utf-8", "no-cache", "<!doctype html>top"},
      {"GET", "/sw.js", 200, "text/javascript; charset=utf-8", "no-cache", "// worker"},
      {"GET", "/app-manifest.json", 200, "application/json; charset=utf-8", "no-cache", nullptr},
      {"GET", "/radio", 200, "text/html; charset=utf-8", nullptr, "<p>radio</p>"},
      {"GET", "/radio/", 200, "text/html; charset=utf-8", nullptr, "<p>radio</p>"},
      {"GET", "/radio/sw.js", 200, "text/javascript; charset=utf-8", nullptr, "// radio worker"},
      {"GET", "/src/../index.html", 200, "text/html; charset=utf-8", "no-cache", "<!doctype html>top"},
      {"GET", "//src/./..//index.html", 200, "text/html; charset=utf-8", "no-cache", "<!doctype html>top"},
      {"GET", "/../../x", 200, "application/octet-stream", nullptr, "x at the top"},
      {"GET", "/img/LOGO.PNG", 200, "image/png", nullptr, "png"},
      {"GET", "/src/mod.mjs", 200, "application/octet-stream", nullptr, "export {}"},
      {"GET", "/noext", 200, "application/octet-stream", nullptr, "raw"},
      {"GET", "/%72adio/index.html", 200, "text/html; charset=utf-8", nullptr, "<p>radio</p>"},
      {"GET", "/empty", 404, "text/plain; charset=utf-8", nullptr, "404 page not found\n"},
      {"GET", "/missing.js", 404, "text/plain; charset=utf-8", nullptr, "404 page not found\n"},
      {"GET", "/..%5Cx", 404, "text/plain; charset=utf-8", nullptr, "404 page not found\n"},
      {"GET", "/C:/x", 404, "text/plain; charset=utf-8", nullptr, "404 page not found\n"},
      {"GET", "/stats.php", 404, "text/plain; charset=utf-8", nullptr, "404 page not found\n"},
      {"POST", "/index.html", 405, "text/plain; charset=utf-8", nullptr, "method not allowed\n"},
      {"get", "/index.html", 405, "text/plain; charset=utf-8", nullptr, "method not allowed\n"},
      {"GET", "/__farsel/ping", 200, "text/plain", nullptr, "farsel-app"},
      {"PUT", "/__farsel/ping?x=1", 200, "text/plain", nullptr, "farsel-app"},
      {"POST", "/__farsel/version", 200, "text/plain", nullptr, version.c_str()},
      {"GET", "/__farsel/version?t=1", 200, "text/plain", nullptr, version.c_str()},
      {"GET", "/__farsel/version/", 404, "text/plain; charset=utf-8", nullptr, "404 page not found\n"},
      {"GET", "/download.php", 302, nullptr, nullptr, nullptr},
      {"DELETE", "/quran-app.zip", 302, nullptr, nullptr, nullptr},
  };
  plat::setEnv("FARSEL_SITE", "http://127.0.0.1:9");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    Reply r = request(port(), c.method, c.target);
    EXPECT_EQ(r.status, c.status);
    if (c.type) EXPECT_EQ(r["content-type"], c.type);
    EXPECT_EQ(r["cache-control"], c.cache ? c.cache : "");
    if (c.body) EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r["x-content-type-options"], "nosniff");
    EXPECT_EQ(r["referrer-policy"], "no-referrer");
    if (c.status == 302) EXPECT_EQ(r["location"], "http://127.0.0.1:9/free.php");
    // Only file replies advertise ranges; the control endpoints do not.
    if (c.status == 200 && std::string(c.target).find("__farsel") == std::string::npos)
      EXPECT_EQ(r["accept-ranges"], "bytes");
  }
}

// A page of another site whose name resolves to 127.0.0.1 sends its own name
// as Host: nothing answers it, control endpoints included.
TEST_F(Server, AnswersOnlyItsOwnHostName) {
  const std::string p = std::to_string(port());
  struct Case {
    std::string host;
    int status;
  };
  const Case cases[] = {
      {"127.0.0.1:" + p, 200},        {"localhost:" + p, 200},       {"LocalHost:" + p, 200},
      {"127.0.0.1", 403},             {"localhost", 403},            {"127.0.0.1:1" + p, 403},
      {"127.0.0.1:" + p + "0", 403},  {"evil.example:" + p, 403},    {"localhost.evil.example:" + p, 403},
      {"127.0.0.2:" + p, 403},        {"[::1]:" + p, 403},           {"", 403},
  };
  for (const auto& c : cases)
    for (const char* target : {"/", "/__farsel/ping", "/__farsel/version", "/__farsel/update", "/download.php"}) {
      SCOPED_TRACE(c.host + " " + target);
      // The update endpoint would run a pass; only the refusal is checked there.
      if (c.status == 200 && std::string(target) == "/__farsel/update") continue;
      Reply r = request(port(), "GET", target, {{"Host", c.host}});
      // An accepted host still gets the redirect's 302 on /download.php rather than 200.
      EXPECT_EQ(r.status, std::string(target) == "/download.php" && c.status == 200 ? 302 : c.status);
      EXPECT_EQ(r["x-content-type-options"], "nosniff");
      if (c.status == 403) EXPECT_EQ(r.body, "forbidden\n");
    }
  // A request without any Host header (HTTP/1.0) is refused as well.
  RawClient old(port());
  old.send("GET / HTTP/1.0\r\n\r\n");
  // The refusal is answered in the client's own protocol version, so the status line starts
  // "HTTP/1.0 403 ".
  EXPECT_EQ(old.readSome().rfind("HTTP/1.0 403 ", 0), 0u);
}

TEST_F(Server, HeadSendsHeadersWithoutBody) {
  Reply r = request(port(), "HEAD", "/index.html");
  EXPECT_EQ(r.status, 200);
  // 18 is the byte length of "<!doctype html>top" (15 + 3); HEAD gives it without sending the
  // body.
  EXPECT_EQ(r["content-length"], "18");
  EXPECT_EQ(r["cache-control"], "no-cache");
  EXPECT_EQ(r.body, "");
}

// Ranges on the same 11-byte file, from memory and from a folder on disk.
void checkRanges(std::uint16_t p) {
  struct Case {
    const char* range;
    int status;
    const char* contentRange;  // nullptr: header absent
    const char* body;
  };
  const Case cases[] = {
      {"bytes=0-4", 206, "bytes 0-4/11", "01234"},
      {"bytes=2-", 206, "bytes 2-10/11", "23456789\n"},
      {"bytes=-5", 206, "bytes 6-10/11", "6789\n"},
      {"bytes=5-1000", 206, "bytes 5-10/11", "56789\n"},
      {"bytes=0-,1-,2-,3-,4-", 200, nullptr, "0123456789\n"},
      {"bytes=11-", 416, "bytes */11", nullptr},
      {"bytes=100-", 416, "bytes */11", nullptr},
      {"bytes=5-4", 416, nullptr, nullptr},
      {"bytes=A-", 416, nullptr, nullptr},
      {"foo", 416, nullptr, nullptr},
      {"bytes=", 200, nullptr, "0123456789\n"},
      {"bytes=-0", 416, "bytes */11", nullptr},
      {"bytes=-0,-0", 416, "bytes */11", nullptr},
      {"bytes=+5-+9", 416, nullptr, nullptr},
      {"bytes=5-+9", 416, nullptr, nullptr},
      {"bytes=-+3", 416, nullptr, nullptr},
      {"bytes=0-4 4", 416, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    Reply r = request(p, "GET", "/digits.txt", {{"Range", c.range}});
    EXPECT_EQ(r.status, c.status);
    // Content-Range must be present exactly when a value is expected, not merely match when
    // present.
    EXPECT_EQ(r.has("content-range"), c.contentRange != nullptr);
    if (c.contentRange) EXPECT_EQ(r["content-range"], c.contentRange);
    if (c.body) {
      EXPECT_EQ(r.body, c.body);
      EXPECT_EQ(r["content-length"], std::to_string(r.body.size()));
    }
    // HEAD must agree with GET on status, Content-Range and length while sending no body.
    Reply h = request(p, "HEAD", "/digits.txt", {{"Range", c.range}});
    EXPECT_EQ(h.status, r.status);
    EXPECT_EQ(h["content-range"], r["content-range"]);
    if (c.body) EXPECT_EQ(h["content-length"], r["content-length"]);
    EXPECT_EQ(h.body, "");
  }

  // An empty file has no byte to give: the whole (empty) file, no range.
  for (const char* range : {"bytes=-5", "bytes=-0", "bytes=0-"}) {
    Reply r = request(p, "GET", "/empty.txt", {{"Range", range}});
    EXPECT_EQ(r.status, 200) << range;
    EXPECT_FALSE(r.has("content-range")) << range;
    EXPECT_EQ(r["content-length"], "0") << range;
  }

  // An If-Range value that does not match the file makes the server ignore Range and send the
  // whole file.
  Reply ignored = request(p, "GET", "/digits.txt", {{"Range", "bytes=0-4"}, {"If-Range", "\"x\""}});
  EXPECT_EQ(ignored.status, 200);
  EXPECT_EQ(ignored.body, "0123456789\n");

  // "0-0,-2" names two disjoint parts, bytes 0-0 and 9-10, so the reply is multipart with each
  // part framed by the boundary and its own Content-Range and Content-Type.
  Reply multi = request(p, "GET", "/digits.txt", {{"Range", "bytes=0-0,-2"}});
  ASSERT_EQ(multi.status, 206);
  const std::string type = multi["content-type"];
  ASSERT_EQ(type.rfind("multipart/byteranges; boundary=", 0), 0u);
  // The first '=' in the type is the one after "boundary", so the rest is the boundary string.
  const std::string b = type.substr(type.find('=') + 1);
  EXPECT_EQ(multi["content-length"], std::to_string(multi.body.size()));
  EXPECT_EQ(multi.body, "--" + b +
                            "\r\nContent-Range: bytes 0-0/11\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n0"
                            "\r\n--" + b +
                            "\r\nContent-Range: bytes 9-10/11\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n9\n"
                            "\r\n--" + b + "--\r\n");
  // HEAD must report the same multipart length without building a body to send.
  Reply multiHead = request(p, "HEAD", "/digits.txt", {{"Range", "bytes=0-0,-2"}});
  EXPECT_EQ(multiHead["content-length"], multi["content-length"]);
}

TEST_F(Server, RangesFromMemory) { checkRanges(port()); }

// A downloaded payload on disk serves exactly its manifest's names.
TEST_F(Server, DiskPayloadServesRangesAndOnlyItsNames) {
  TempData data;
  const std::string dir = data.root + "/payload";
  std::vector<std::string> names;
  // Every kFiles entry is written to disk and listed, so checkRanges sees the same bytes as from
  // memory.
  for (const auto& [name, content] : kFiles) writeFile(dir + "/" + name, content), names.push_back(name);
  // Files on disk that the manifest does not list, or that leave the folder.
  writeFile(dir + "/a\\b", "backslash");
  // Windows cannot name such a file (and Wine makes one nothing can delete).
  if (plat::pathSeparators() == "/") writeFile(dir + "/c:d", "colon");
  writeFile(dir + "/.hidden", "dot");
  writeFile(dir + "/extra.js", "not listed");
  writeFile(data.root + "/secret", "outside");
  std::error_code noLinks;  // Wine cannot make links
  // The error_code overload keeps a failed link from throwing; the test goes on without the link.
  std::filesystem::create_symlink(data.root + "/secret", dir + "/linked.txt", noLinks);
  // These names are listed too, yet each must still answer 404, so listing alone does not make a
  // name servable.
  names.insert(names.end(), {"a\\b", "c:d", ".hidden", "../secret", "linked.txt"});
  auto root = std::make_shared<AppRoot>();
  root->fsys = std::make_shared<DiskFs>(dir, names);
  testState().current.store(root);
  checkRanges(port());
  EXPECT_EQ(request(port(), "GET", "/radio").body, "<p>radio</p>");
  // Other spellings of listed names: file-system aliases on Windows.
  for (const char* t : {"/a%5Cb", "/c:d", "/.hidden", "/..%2Fsecret", "/%2E%2E/secret", "/empty", "/extra.js",
                        "/linked.txt", "/INDEX.HTML", "/index.html.", "/sw.js.", "/index.html%20", "/Radio/index.html",
                        "/sw.js::$DATA"})
    EXPECT_EQ(request(port(), "GET", t).status, 404) << t;
}

TEST_F(Server, LongHeadersAndBodies) {
  // Cookies of other local apps arrive with every request.
  const std::string cookie = "other=" + std::string(20 * 1024, 'c');
  // A 20 KiB cookie is below the header limit and the page is served normally.
  Reply page = request(port(), "GET", "/", {{"Cookie", cookie}});
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "<!doctype html>top");

  // 70 KiB of header is refused with 431, and that reply still carries the security headers.
  Reply huge = request(port(), "GET", "/", {{"Cookie", std::string(70 * 1024, 'c')}});
  EXPECT_EQ(huge.status, 431);
  EXPECT_EQ(huge["x-content-type-options"], "nosniff");

  // 2 << 20 is 2 MiB; only the declared Content-Length is sent, so the 413 comes from the header
  // alone.
  Reply body = request(port(), "POST", "/__farsel/version", {{"Content-Length", std::to_string(2 << 20)}});
  EXPECT_EQ(body.status, 413);
  // The server still answers afterwards.
  EXPECT_EQ(request(port(), "GET", "/__farsel/ping").body, "farsel-app");
}

}  // namespace
