#include <gtest/gtest.h>

#include <filesystem>

#include "helpers.h"
#include "server.h"
#include "store.h"

namespace {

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
};

std::uint16_t port() { return testServerPort(); }

class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = memPayload(kFiles, 100);
    current.store(root_);
  }
  std::shared_ptr<const AppRoot> root_;
};

TEST_F(Server, RoutesMethodsAndHeaders) {
  struct Case {
    const char *method, *target;
    int status;
    const char *type, *cache, *body;
  };
  const std::string version = root_->man.version;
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
  setenv("FARSEL_SITE", "http://127.0.0.1:9", 1);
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
    if (c.status == 200 && std::string(c.target).find("__farsel") == std::string::npos)
      EXPECT_EQ(r["accept-ranges"], "bytes");
  }
}

TEST_F(Server, HeadSendsHeadersWithoutBody) {
  Reply r = request(port(), "HEAD", "/index.html");
  EXPECT_EQ(r.status, 200);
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    Reply r = request(p, "GET", "/digits.txt", {{"Range", c.range}});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.has("content-range"), c.contentRange != nullptr);
    if (c.contentRange) EXPECT_EQ(r["content-range"], c.contentRange);
    if (c.body) {
      EXPECT_EQ(r.body, c.body);
      EXPECT_EQ(r["content-length"], std::to_string(r.body.size()));
    }
    Reply h = request(p, "HEAD", "/digits.txt", {{"Range", c.range}});
    EXPECT_EQ(h.status, r.status);
    EXPECT_EQ(h["content-range"], r["content-range"]);
    if (c.body) EXPECT_EQ(h["content-length"], r["content-length"]);
    EXPECT_EQ(h.body, "");
  }

  Reply ignored = request(p, "GET", "/digits.txt", {{"Range", "bytes=0-4"}, {"If-Range", "\"x\""}});
  EXPECT_EQ(ignored.status, 200);
  EXPECT_EQ(ignored.body, "0123456789\n");

  Reply multi = request(p, "GET", "/digits.txt", {{"Range", "bytes=0-0,-2"}});
  ASSERT_EQ(multi.status, 206);
  const std::string type = multi["content-type"];
  ASSERT_EQ(type.rfind("multipart/byteranges; boundary=", 0), 0u);
  const std::string b = type.substr(type.find('=') + 1);
  EXPECT_EQ(multi["content-length"], std::to_string(multi.body.size()));
  EXPECT_EQ(multi.body, "--" + b +
                            "\r\nContent-Range: bytes 0-0/11\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n0"
                            "\r\n--" + b +
                            "\r\nContent-Range: bytes 9-10/11\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n9\n"
                            "\r\n--" + b + "--\r\n");
  Reply multiHead = request(p, "HEAD", "/digits.txt", {{"Range", "bytes=0-0,-2"}});
  EXPECT_EQ(multiHead["content-length"], multi["content-length"]);
}

TEST_F(Server, RangesFromMemory) { checkRanges(port()); }

TEST_F(Server, DiskPayloadServesRangesAndRefusesUnsafeNames) {
  TempData data;
  const std::string dir = data.root + "/payload";
  for (const auto& [name, content] : kFiles) writeFile(dir + "/" + name, content);
  // Names that exist on disk but must never be opened.
  writeFile(dir + "/a\\b", "backslash");
  writeFile(dir + "/c:d", "colon");
  writeFile(dir + "/.hidden", "dot");
  writeFile(data.root + "/secret", "outside");
  auto root = std::make_shared<AppRoot>();
  root->fsys = std::make_shared<DiskFs>(dir);
  current.store(root);
  checkRanges(port());
  EXPECT_EQ(request(port(), "GET", "/radio").body, "<p>radio</p>");
  for (const char* t : {"/a%5Cb", "/c:d", "/.hidden", "/..%2Fsecret", "/%2E%2E/secret", "/empty"})
    EXPECT_EQ(request(port(), "GET", t).status, 404) << t;
}


}  // namespace
