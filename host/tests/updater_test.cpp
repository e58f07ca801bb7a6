#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <regex>
#include <thread>

#include "embedded.h"
#include "helpers.h"
#include "platform.h"
#include "server.h"
#include "store.h"
#include "update_fixture.h"
#include "updater.h"

namespace fs = std::filesystem;

namespace {

TEST_F(Update, DownloadsOnlyChangedFilesAndSwitches) {
  ASSERT_EQ(testState().updater.checkUpdate().text(), "");
  // index.html and the new module travel; the unchanged files are reused.
  EXPECT_EQ(pub.count("/quran/index.html"), 1);
  EXPECT_EQ(pub.count("/quran/src/views/home.js"), 1);
  EXPECT_EQ(pub.count("/quran/src/main.js"), 0);
  EXPECT_EQ(pub.count("/quran/quran.json"), 0);
  for (const auto& t : pub.targets()) {
    if (t.starts_with("/quran/app-manifest.json")) EXPECT_TRUE(std::regex_match(t, std::regex(R"(.*\?t=\d{14})"))) << t;
    else EXPECT_NE(t.find("?v=" + remoteMan.files[t.substr(7, t.find('?') - 7)].hash.substr(0, 12)), std::string::npos) << t;
  }

  const std::string dir = "v-" + remoteMan.version;
  EXPECT_EQ(readFile(data.store + "/current.txt"), dir);
  EXPECT_EQ(readFile(data.store + "/" + dir + "/app-manifest.json"), remote);
  EXPECT_EQ(readFile(data.store + "/" + dir + "/src/views/home.js"), "home");
  EXPECT_EQ(readFile(data.store + "/" + dir + "/quran.json"), "[1,2,3]");
  auto cur = testState().current.load();
  EXPECT_EQ(cur->man.version, remoteMan.version);
  std::string page;
  cur->fsys->readAll("index.html", page);
  EXPECT_EQ(page, "new page");
  EXPECT_EQ(storeEntries(), (std::vector<std::string>{"current.txt", dir, dir + "/app-manifest.json", dir + "/index.html",
                                                       dir + "/quran.json", dir + "/src", dir + "/src/main.js",
                                                       dir + "/src/views", dir + "/src/views/home.js"}));

  // The next pass finds nothing new and fetches only the manifest.
  const int before = pub.total();
  EXPECT_EQ(testState().updater.checkUpdate().text(), "");
  EXPECT_EQ(pub.total(), before + 1);

  // And the next start keeps the download only while it is newer than the
  // built-in payload (built 200 is long past).
  initRoot(testState().current);
  EXPECT_NE(testState().current.load()->man.version, remoteMan.version);
  EXPECT_TRUE(fs::exists(data.store + "/" + dir));
}

// A resident host runs for weeks: the folder of a payload that an update
// replaced goes once the last reply reading it is done, not at the next start.
TEST_F(Update, ReplacedFolderGoesWithItsLastReader) {
  ASSERT_EQ(testState().updater.checkUpdate().text(), "");
  const std::string first = data.store + "/v-" + remoteMan.version;
  ASSERT_TRUE(fs::exists(first));
  auto reader = testState().current.load();  // a reply still sending its files

  std::map<std::string, std::string> newer = kNew;
  newer["index.html"] = "newer page";
  Manifest newerMan;
  pub.setPayload(newer, manifestFor(newer, 300, &newerMan));
  ASSERT_EQ(testState().updater.checkUpdate().text(), "");
  EXPECT_EQ(testState().current.load()->man.version, newerMan.version);
  std::string page;
  reader->fsys->readAll("index.html", page);
  EXPECT_EQ(page, "new page");
  EXPECT_TRUE(fs::exists(first));

  reader.reset();
  for (int i = 0; i < 200 && fs::exists(first); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::exists(data.store + "/v-" + newerMan.version + "/index.html"));
}

TEST_F(Update, NothingNewWritesNothing) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::int64_t built;
  };
  const Case cases[] = {
      {"other version, same built", kNew, 100},
      {"same version, newer built", kOld, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pub.setPayload(c.files, manifestFor(c.files, c.built));
    const auto before = testState().current.load();
    const int requests = pub.total();
    EXPECT_EQ(testState().updater.checkUpdate().text(), "");
    EXPECT_EQ(pub.total(), requests + 1);
    EXPECT_EQ(testState().current.load(), before);
    EXPECT_FALSE(fs::exists(data.store));
  }
}

TEST_F(Update, ErrorsLeaveEverythingAsItWas) {
  auto withFiles = [&](std::map<std::string, std::string> extraEntries) {
    // A manifest whose "files" object is replaced by raw entries.
    std::string m = R"({"app":"farsel-app","version":"abcdef012345","built":500,"files":{)";
    bool first = true;
    for (const auto& [k, v] : extraEntries) m += (first ? "" : ",") + ("\"" + k + "\":" + v), first = false;
    return m + "}}";
  };
  const std::string h64(64, 'a');
  std::string bigManifest = remote;
  bigManifest.insert(bigManifest.size() - 1, std::string(4u << 20, ' '));
  std::string upper = remoteMan.files["index.html"].hash;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::string upperManifest = remote;
  upperManifest.replace(upperManifest.find(remoteMan.files["index.html"].hash), 64, upper);

  struct Case {
    const char* what;
    std::string manifest;      // "" keeps the good one
    int manifestStatus = 200;
    std::string badFile;       // a file answered 404
    std::string corruptFile;   // a file answered with other bytes
    std::string error;
  };
  const std::vector<Case> cases = {
      {"manifest missing", "", 404, "", "", "404 Not Found"},
      {"not json", "{\"app\":", 200, "", "", "bad remote manifest"},
      {"other app", R"({"app":"other","version":"a","built":500,"files":{"a":["x",1]}})", 200, "", "", "bad remote manifest"},
      {"no version", R"({"app":"farsel-app","version":"","built":500,"files":{"a":["x",1]}})", 200, "", "", "bad remote manifest"},
      {"no files", R"({"app":"farsel-app","version":"a","built":500,"files":{}})", 200, "", "", "bad remote manifest"},
      {"built is text", R"({"app":"farsel-app","version":"a","built":"500","files":{"a":["x",1]}})", 200, "", "", "bad remote manifest"},
      {"manifest over 4 MiB", bigManifest, 200, "", "", "bad remote manifest"},
      {"version leaves the store", R"({"app":"farsel-app","version":"../../x","built":500,"files":{"a":["x",1]}})", 200, "", "", "bad version"},
      {"version with a slash", R"({"app":"farsel-app","version":"a/b","built":500,"files":{"a":["x",1]}})", 200, "", "", "bad version"},
      {"version with a blank", R"({"app":"farsel-app","version":"a b","built":500,"files":{"a":["x",1]}})", 200, "", "", "bad version"},
      {"name climbs", withFiles({{"../x", "[\"" + h64 + "\",1]"}}), 200, "", "", "bad file entry"},
      {"name inside climbs", withFiles({{"src/../x", "[\"" + h64 + "\",1]"}}), 200, "", "", "bad file entry"},
      {"hidden name", withFiles({{".hidden", "[\"" + h64 + "\",1]"}}), 200, "", "", "bad file entry"},
      {"dots inside a name", withFiles({{"src/a..b.js", "[\"" + h64 + "\",1]"}}), 200, "", "", "bad file entry"},
      {"backslash name", withFiles({{"a\\\\b", "[\"" + h64 + "\",1]"}}), 200, "", "", "bad file entry"},
      {"short digest", withFiles({{"a", "[\"" + h64.substr(1) + "\",1]"}}), 200, "", "", "bad file entry"},
      {"digest not text", withFiles({{"a", "[1,1]"}}), 200, "", "", "bad file entry"},
      {"digest in capitals", upperManifest, 200, "", "", "checksum mismatch: index.html"},
      {"download fails", "", 200, "src/views/home.js", "", "404 Not Found"},
      {"download corrupt", "", 200, "", "src/views/home.js", "checksum mismatch: src/views/home.js"},
  };
  const auto before = testState().current.load();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pub.setPayload(kNew, remote);
    if (!c.manifest.empty() || c.manifestStatus != 200) pub.set("/quran/app-manifest.json", {c.manifestStatus, c.manifest});
    if (!c.badFile.empty()) pub.set("/quran/" + c.badFile, {404, "404 Not Found"});
    if (!c.corruptFile.empty()) pub.set("/quran/" + c.corruptFile, {200, "tampered"});
    writeFile(data.store + "/current.txt", "v-before");
    EXPECT_EQ(testState().updater.checkUpdate().text(), c.error);
    EXPECT_EQ(testState().current.load(), before);
    EXPECT_EQ(storeEntries(), std::vector<std::string>{"current.txt"});
    EXPECT_EQ(readFile(data.store + "/current.txt"), "v-before");
  }
  EXPECT_FALSE(fs::exists(data.root + "/x"));
}

TEST_F(Update, TransportFailureIsReported) {
  plat::setEnv("FARSEL_SITE", "http://127.0.0.1:9");
  EXPECT_NE(testState().updater.checkUpdate().text(), "");
}

TEST_F(Update, WholeExchangeHasOneDeadline) {
  // One byte every 200 ms would take half a minute; each byte comes well
  // within any per-packet limit, so only a limit on the whole exchange ends it.
  pub.set("/slow", {200, std::string(100, 'x'), 0, false, 200});
  const auto started = std::chrono::steady_clock::now();
  plat::HttpReply r = plat::httpGet(pub.site() + "/slow", 1000, 2);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_NE(r.err, "");
  EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(Update, EndpointReportsThePass) {
  const std::uint16_t port = testServerPort();
  pub.set("/quran/src/views/home.js", {404, "404 Not Found"});
  Reply bad = request(port, "POST", "/__farsel/update");
  EXPECT_EQ(bad.status, 502);
  EXPECT_EQ(bad.body, "404 Not Found\n");
  EXPECT_EQ(bad["content-type"], "text/plain; charset=utf-8");
  EXPECT_EQ(bad["cache-control"], "no-store");
  EXPECT_EQ(bad["x-content-type-options"], "nosniff");

  pub.setPayload(kNew, remote);
  Reply ok = request(port, "GET", "/__farsel/update?x=1");
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, remoteMan.version);
  EXPECT_EQ(ok["content-type"], "text/plain");
  EXPECT_EQ(ok["cache-control"], "no-store");
  EXPECT_EQ(request(port, "GET", "/index.html").body, "new page");
  EXPECT_EQ(request(port, "GET", "/__farsel/version").body, remoteMan.version);
}

TEST_F(Update, ConcurrentPassesTakeTurns) {
  pub.set("/quran/src/views/home.js", {200, "home", 300});
  auto a = std::async(std::launch::async, [] { return testState().updater.checkUpdate().text(); });
  auto b = std::async(std::launch::async, [] { return testState().updater.checkUpdate().text(); });
  EXPECT_EQ(a.get(), "");
  EXPECT_EQ(b.get(), "");
  // The second pass waited for the first and then found nothing new.
  EXPECT_EQ(pub.count("/quran/app-manifest.json"), 2);
  EXPECT_EQ(pub.count("/quran/src/views/home.js"), 1);
  EXPECT_EQ(pub.maxInFlight(), 1);
  EXPECT_EQ(testState().current.load()->man.version, remoteMan.version);
}

TEST_F(Update, KilledPassLeavesOnlyWhatTheNextStartCleans) {
  pub.set("/quran/src/views/home.js", {200, "", 0, true});
  const std::string part = data.store + "/v-" + remoteMan.version + ".part";
  writeFile(data.store + "/current.txt", "v-kept");
  writeFile(data.store + "/v-kept/app-manifest.json", "{}");
  // The pass runs in a second copy of this program (see the disabled test
  // below), which inherits the data folder and the publisher's address.
  plat::Child child;
  ASSERT_TRUE(child.start(plat::selfPath(), {"--gtest_filter=UpdateChild.DISABLED_Pass", "--gtest_also_run_disabled_tests"}));
  // Killed once the pass is held on its last file with its staging folder
  // in place.
  for (int i = 0; i < 3000 && (pub.count("/quran/src/views/home.js") == 0 || !fs::exists(part)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(pub.count("/quran/src/views/home.js"), 1);
  EXPECT_TRUE(fs::exists(part));
  child.kill();

  initRoot(testState().current);
  EXPECT_FALSE(fs::exists(part));
  EXPECT_EQ(readFile(data.store + "/current.txt"), "v-kept");
  EXPECT_TRUE(fs::exists(data.store + "/v-kept"));
  Manifest builtIn;
  (void)readManifest(*embeddedTree(), builtIn);
  EXPECT_EQ(testState().current.load()->man.version, builtIn.version);
}

// A virus scanner opening the new files holds the staging folder against
// renaming for a moment; the switch waits that out, but not forever.
TEST(FolderRename, WaitsOutAShortHoldOnly) {
  const std::string root = tempFolder();
  for (const char* name : {"brief", "long"}) writeFile(root + "/" + name + ".part/index.html", "page");

  auto held = holdExclusive(root + "/brief.part");
  if (!held) GTEST_SKIP() << "folders cannot be held against renaming here";
  std::thread scanner([&held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    held.reset();
  });
  Status brief = plat::renameFolder(root + "/brief.part", root + "/brief");
  scanner.join();
  EXPECT_TRUE(brief.ok()) << brief.text();
  EXPECT_EQ(readFile(root + "/brief/index.html"), "page");

  auto stuck = holdExclusive(root + "/long.part");
  ASSERT_TRUE(stuck);
  Status given = plat::renameFolder(root + "/long.part", root + "/long");
  EXPECT_EQ(given.text().rfind("rename ", 0), 0u) << given.text();
  stuck.reset();
  EXPECT_TRUE(fs::exists(plat::pathOf(root + "/long.part/index.html")));
  EXPECT_FALSE(fs::exists(plat::pathOf(root + "/long")));
}

// Run only by KilledPassLeavesOnlyWhatTheNextStartCleans, in a child process.
TEST(UpdateChild, DISABLED_Pass) {
  testState().current.store(memPayload(kOld, 100));
  (void)testState().updater.checkUpdate();
}

}  // namespace
