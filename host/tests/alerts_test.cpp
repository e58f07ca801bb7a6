// The schedule and heartbeat endpoints: only the app's own page may set
// the schedule, and what it sets is kept.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "helpers.h"
#include "keeper.h"
#include "platform.h"
#include "resident.h"
#include "schedule.h"
#include "signin.h"

namespace {

using nlohmann::json;

class AlertEndpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    testState().current.store(memPayload({{"index.html", "page"}, {"audio/talwa.mp3", "mp3"}}, 100));
    dir = data.root + "/FarselApp";
    testState().keeper.load(dir);
    signIns.clear();
    testState().onSignInChange = [this](const Schedule& s) { signIns.push_back(s.background && s.startAtSignIn); };
  }
  void TearDown() override {
    testState().onSignInChange = [](const Schedule&) {};
    testState().keeper.load(tempFolder());
  }
  std::string own() const { return "http://127.0.0.1:" + std::to_string(testServerPort()); }
  TempData data;
  std::string dir;
  std::vector<bool> signIns;
};

std::string scheduleBody(const char* sound, bool background = true, bool signIn = false) {
  json e = {{"at", systemMs() + 3'600'000}, {"id", "asr"}, {"title", "Asr"}, {"body", "Cairo"}, {"sound", sound}, {"stop", "Stop"}};
  return json{{"background", background}, {"startAtSignIn", signIn}, {"entries", {e}}}.dump();
}

TEST_F(AlertEndpoints, OnlyTheOwnPageSetsTheSchedule) {
  const std::string good = scheduleBody("audio/talwa.mp3");
  const std::string other = "http://127.0.0.1:" + std::to_string(testServerPort() + 1);
  std::string oversize = scheduleBody("chime");
  oversize.insert(oversize.size() - 1, std::string(64 * 1024, ' '));
  struct Case {
    const char* what;
    std::string method, path, body;
    std::vector<std::pair<std::string, std::string>> headers;
    int status;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {"another site", "POST", "/__farsel/schedule", good, {{"Content-Type", "application/json"}, {"Origin", "https://evil.example"}}, 403, "forbidden\n"},
      {"another local port", "POST", "/__farsel/schedule", good, {{"Content-Type", "application/json"}, {"Origin", other}}, 403, "forbidden\n"},
      {"a sandboxed frame", "POST", "/__farsel/schedule", good, {{"Content-Type", "application/json"}, {"Origin", "null"}}, 403, "forbidden\n"},
      {"a form's text", "POST", "/__farsel/schedule", good, {{"Content-Type", "text/plain"}, {"Origin", own()}}, 403, "forbidden\n"},
      {"a form", "POST", "/__farsel/schedule", good, {{"Content-Type", "application/x-www-form-urlencoded"}}, 403, "forbidden\n"},
      {"no type", "POST", "/__farsel/schedule", good, {}, 403, "forbidden\n"},
      {"a longer type", "POST", "/__farsel/schedule", good, {{"Content-Type", "application/jsonx"}}, 403, "forbidden\n"},
      {"over 64 KiB", "POST", "/__farsel/schedule", oversize, {{"Content-Type", "application/json"}}, 413, "request body too large\n"},
      {"a bad body", "POST", "/__farsel/schedule", scheduleBody("audio/missing.mp3"), {{"Content-Type", "application/json"}}, 400, "entry 0: bad sound\n"},
      {"not json", "POST", "/__farsel/schedule", "{", {{"Content-Type", "application/json"}}, 400, "invalid json\n"},
      {"another method", "PUT", "/__farsel/schedule", good, {{"Content-Type", "application/json"}}, 405, "method not allowed\n"},
      {"heartbeat from another site", "POST", "/__farsel/alive", R"({"page":"p1","open":true})", {{"Content-Type", "application/json"}, {"Origin", "https://evil.example"}}, 403, "forbidden\n"},
      {"heartbeat as text", "POST", "/__farsel/alive", R"({"page":"p1","open":true})", {{"Content-Type", "text/plain;charset=UTF-8"}}, 403, "forbidden\n"},
      {"heartbeat read", "GET", "/__farsel/alive", "", {}, 405, "method not allowed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto headers = c.headers;
    headers.emplace_back("Content-Length", std::to_string(c.body.size()));
    Reply r = request(testServerPort(), c.method, c.path, headers, c.body);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.reply);
    EXPECT_EQ(r["cache-control"], "no-store");
  }
  // Nothing changed: no schedule, no open window, nothing kept.
  EXPECT_EQ(json::parse(request(testServerPort(), "GET", "/__farsel/schedule").body),
            json::parse(R"({"background":false,"startAtSignIn":false,"entries":[]})"));
  EXPECT_FALSE(testState().keeper.windowOpen());
  EXPECT_FALSE(std::filesystem::exists(dir + "/schedule.json"));
  EXPECT_TRUE(signIns.empty());
}

TEST_F(AlertEndpoints, TheOwnPageSetsAndReadsIt) {
  for (const std::string& origin : {std::string(), own(), "http://localhost:" + std::to_string(testServerPort())})
    for (const char* type : {"application/json", "application/json; charset=utf-8", "Application/JSON"}) {
      SCOPED_TRACE(origin + " " + type);
      std::vector<std::pair<std::string, std::string>> headers = {{"Content-Type", type}};
      if (!origin.empty()) headers.emplace_back("Origin", origin);
      const std::string body = scheduleBody(origin.empty() ? "chime" : "audio/talwa.mp3", true, !origin.empty());
      headers.emplace_back("Content-Length", std::to_string(body.size()));
      Reply r = request(testServerPort(), "POST", "/__farsel/schedule", headers, body);
      EXPECT_EQ(r.status, 204);
      EXPECT_EQ(r.body, "");
      Reply back = request(testServerPort(), "GET", "/__farsel/schedule");
      EXPECT_EQ(back.status, 200);
      EXPECT_EQ(back["content-type"], "application/json");
      EXPECT_EQ(json::parse(back.body), json::parse(body));
      EXPECT_EQ(loadSchedule(dir).entries, testState().keeper.schedule().entries);
    }
  // The sign-in start followed the posts: on with the first that asked for
  // it, and not again while it stayed on.
  EXPECT_EQ(signIns, std::vector<bool>{true});

  const std::string beat = R"({"page":"p1","open":true})";
  Reply alive = request(testServerPort(), "POST", "/__farsel/alive",
                        {{"Content-Type", "application/json"}, {"Content-Length", std::to_string(beat.size())}}, beat);
  EXPECT_EQ(alive.status, 204);
  EXPECT_TRUE(testState().keeper.windowOpen());
  const std::string gone = R"({"page":"p1","open":false})";
  request(testServerPort(), "POST", "/__farsel/alive",
          {{"Content-Type", "application/json"}, {"Content-Length", std::to_string(gone.size())}}, gone);
  EXPECT_FALSE(testState().keeper.windowOpen());
}

// The resident host on a clock the test moves, with a platform that only
// records what it is asked to do.
struct Recorder {
  std::vector<std::string> calls;
  std::vector<std::function<void()>> ends;
  plat::TrayMenu menu;
  AlertIo io() {
    AlertIo io;
    io.play = [this](const std::string& file, std::function<void()> onEnd) {
      calls.push_back("play " + file.substr(file.find_last_of("/\\") + 1) + " " + readFile(file).substr(0, 4));
      ends.push_back(std::move(onEnd));
      return true;
    };
    io.stop = [this] { calls.push_back("stop"); };
    io.notify = [this](const std::string& title, const std::string& body) { calls.push_back("notify " + title + " | " + body); };
    io.tray = [this](const plat::TrayMenu& m) { menu = m; };
    return io;
  }
};

TEST(Resident, SoundsEachDueEntryOnceWhenNoWindowIsOpen) {
  constexpr std::int64_t kAt = 1'800'000'000'000, kMin = 60'000;
  TempData data;
  const std::string dir = data.root + "/FarselApp";
  std::int64_t now = kAt - kMin;
  auto state = std::make_unique<HostState>([&now] { return now; });
  state->current.store(memPayload({{"audio/talwa.mp3", "ID3 adhan"}}, 100));
  state->keeper.load(dir);
  auto e = [](std::int64_t at, const char* id, const char* title, const char* sound) {
    return json{{"at", at}, {"id", id}, {"title", title}, {"body", "Cairo"}, {"sound", sound}, {"stop", "Stop the adhan"}};
  };
  const std::string body =
      json{{"background", true},
           {"entries", {e(kAt, "fajr", "Fajr", "audio/talwa.mp3"), e(kAt + 60 * kMin, "sunrise", "Sunrise", ""),
                        e(kAt + 120 * kMin, "dhuhr", "Dhuhr", "chime"), e(kAt + 240 * kMin, "asr", "Asr", "audio/talwa.mp3")}}}
          .dump();
  bool rejected = false, signIn = false;
  ASSERT_EQ(state->keeper.post(body, [](const std::string&) { return true; }, rejected, signIn).text(), "");

  Recorder rec;
  Resident r(*state, rec.io(), dir);
  // Before the first entry: nothing but the menu, with the next prayer.
  EXPECT_EQ(r.step(), kAt);
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_EQ(rec.menu.next.rfind("Fajr  ", 0), 0u) << rec.menu.next;
  EXPECT_EQ(rec.menu.stop, "");

  // Woken five minutes late: the adhan plays once, with its notification,
  // and the menu offers to stop it with the page's own label.
  now = kAt + 5 * kMin;
  EXPECT_EQ(r.step(), kAt + 60 * kMin);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"notify Fajr | Cairo", "play sound-talwa.mp3 ID3 "}));
  EXPECT_EQ(rec.menu.stop, "Stop the adhan");
  EXPECT_EQ(rec.menu.next.rfind("Sunrise  ", 0), 0u) << rec.menu.next;
  r.step();
  EXPECT_EQ(rec.calls.size(), 2u);
  r.stopSound();
  rec.ends.at(0)();  // the player reports its end
  EXPECT_EQ(rec.calls.back(), "stop");
  EXPECT_EQ(rec.menu.stop, "");

  // A window is open at sunrise: the page sounds it, the host does not,
  // and not later either.
  rec.calls.clear();
  now = kAt + 60 * kMin - 20'000;
  state->keeper.heartbeat("page-1", true);
  now = kAt + 60 * kMin;
  r.step();
  state->keeper.heartbeat("page-1", false);
  now += kMin;
  r.step();
  EXPECT_TRUE(rec.calls.empty());

  // The chime is written as a sound file of its own.
  now = kAt + 120 * kMin;
  r.step();
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"notify Dhuhr | Cairo", "play sound-chime.wav RIFF"}));

  // A restart keeps what was handled: nothing sounds again.
  rec.calls.clear();
  auto again = std::make_unique<HostState>([&now] { return now; });
  again->current.store(state->current.load());
  again->keeper.load(dir);
  EXPECT_TRUE(again->keeper.background());
  Resident r2(*again, rec.io(), dir);
  EXPECT_EQ(r2.step(), kAt + 240 * kMin);
  EXPECT_TRUE(rec.calls.empty());
  // Two hours late (a long sleep): skipped.
  now = kAt + 360 * kMin;
  EXPECT_EQ(r2.step(), std::nullopt);
  EXPECT_TRUE(rec.calls.empty());
}

TEST(Resident, ChimeIsAShortWave) {
  const std::string wav = chimeWav();
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(wav.size(), 44u + 2 * 16000 * 16 / 10);  // 1.6 s of 16-bit samples at 16 kHz
}

TEST(SignIn, EntryFollowsBackgroundAndItsSwitch) {
  TempData data;
  // A path with a blank and characters a command line would misread.
  const std::string exe = data.root + "/Farsel App/100% $HOME/FarselApp.exe";
  ASSERT_EQ(plat::startAtSignIn(true, exe).text(), "");
  const auto entry = readSignInEntry();
  ASSERT_TRUE(entry);
  if (plat::pathSeparators() == "/")
    EXPECT_EQ(*entry, "\"" + data.root + "/Farsel App/100%% \\\\$HOME/FarselApp.exe\" \"--background\"");
  else
    EXPECT_EQ(*entry, "\"" + exe + "\" --background");
  ASSERT_EQ(plat::startAtSignIn(false, "").text(), "");
  EXPECT_EQ(readSignInEntry(), std::nullopt);
  EXPECT_EQ(plat::startAtSignIn(false, "").text(), "");  // none to remove

  struct Case {
    bool background, startAtSignIn, entry;
  };
  for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
    Schedule s;
    s.background = c.background;
    s.startAtSignIn = c.startAtSignIn;
    ASSERT_EQ(applySignIn(s).text(), "");
    EXPECT_EQ(readSignInEntry().has_value(), c.entry) << c.background << c.startAtSignIn;
    if (c.entry) EXPECT_NE(readSignInEntry()->find("--background"), std::string::npos);
  }
}

}  // namespace
