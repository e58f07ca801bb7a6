// The kept adhan schedule: what a posted body must satisfy, the file in the
// data folder, and what sounds when, on a clock the tests set.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include <nlohmann/json.hpp>

#include "helpers.h"
#include "schedule.h"

namespace {

using nlohmann::json;

// Every time in these tests is measured from kNow; kMin is one minute in ms.
constexpr std::int64_t kNow = 1'800'000'000'000;  // the host's clock, Unix ms
constexpr std::int64_t kMin = 60'000;

// Only these two names count as present in the payload, so any other sound path fails the sound
// check.
bool payloadHas(const std::string& name) { return name == "audio/talwa.mp3" || name == "audio/haram-makki.mp3"; }

json entry(std::int64_t at, const char* id = "fajr", const char* sound = "audio/talwa.mp3") {
  return {{"at", at}, {"id", id}, {"title", "Time for Fajr prayer"}, {"body", "in Cairo"}, {"sound", sound}, {"stop", "Stop"}};
}

json body(json entries, bool background = true, bool signIn = false) {
  return {{"background", background}, {"startAtSignIn", signIn}, {"entries", std::move(entries)}};
}

TEST(Schedule, PostedBodiesAreCheckedWhole) {
  // Builds a body of one valid entry with a single key replaced, so each failing case breaks
  // exactly one rule.
  auto with = [](const char* key, json value) {
    json e = entry(kNow + kMin);
    e[key] = std::move(value);
    return body({e}).dump();
  };
  json many = json::array();
  // 41 entries, one minute apart and in order; the "41 entries" case uses all of them, and the "40
  // entries" case drops the last.
  for (int i = 0; i < 41; ++i) many.push_back(entry(kNow + (i + 1) * kMin));
  std::string invalidUtf8 = with("title", "x");
  // The quoted "x" is swapped for two bytes that do not form valid UTF-8, while the rest of the
  // body stays well-formed JSON.
  invalidUtf8.replace(invalidUtf8.find("\"x\""), 3, "\"\xC3\x28\"");
  std::string oversize = body({entry(kNow + kMin)}).dump();
  // The 64 KiB of spaces go just before the closing brace, so the JSON stays valid and only the
  // size rule can fail.
  oversize.insert(oversize.size() - 1, std::string(64 * 1024, ' '));

  struct Case {
    const char* what;
    std::string body;
    std::string error;  // "" when taken
    std::size_t kept = 0;
  };
  // Times just past differ by how far past they are: an entry two minutes past is dropped and the
  // rest are kept, while one eleven minutes past fails the whole body.
  const std::vector<Case> cases = {
      {"a week of entries", body({entry(kNow + kMin), entry(kNow + 7 * 24 * 60 * kMin, "isha", "")}).dump(), "", 2},
      {"chime, before-prayer id", body({entry(kNow + kMin, "before:dhuhr", "chime")}).dump(), "", 1},
      {"empty list, flags left out", R"({"entries":[]})", "", 0},
      {"one just past is dropped", body({entry(kNow - 2 * kMin), entry(kNow + kMin)}).dump(), "", 1},
      {"same instant twice", body({entry(kNow + kMin, "fajr"), entry(kNow + kMin, "sunrise")}).dump(), "", 2},
      {"40 entries", [&] { json m = many; m.erase(m.size() - 1); return body(m).dump(); }(), "", 40},
      {"not json", "{\"entries\":", "invalid json"},
      {"broken UTF-8", invalidUtf8, "invalid json"},
      {"over 64 KiB", oversize, "body over 64 KiB"},
      {"an array", "[]", "not an object"},
      {"no entries", R"({"background":true})", "no entries list"},
      {"entries not a list", R"({"entries":{}})", "no entries list"},
      {"background as text", R"({"background":"yes","entries":[]})", "background is not true or false"},
      {"41 entries", body(many).dump(), "more than 40 entries"},
      {"out of order", body({entry(kNow + 2 * kMin), entry(kNow + kMin)}).dump(), "entry 1: out of order"},
      {"time as text", with("at", "1800000060000"), "entry 0: bad time"},
      {"time with a fraction", with("at", kNow + 0.5), "entry 0: bad time"},
      {"time beyond eight days", with("at", kNow + 8 * 24 * 60 * kMin + 1), "entry 0: time beyond eight days"},
      {"time long past", with("at", kNow - 11 * kMin), "entry 0: time in the past"},
      {"entry not an object", body({1}).dump(), "entry 0: not an object"},
      {"empty id", with("id", ""), "entry 0: bad id"},
      {"id with capitals", with("id", "Fajr"), "entry 0: bad id"},
      {"id with markup", with("id", "<b>"), "entry 0: bad id"},
      {"title missing", [&] { json e = entry(kNow + kMin); e.erase("title"); return body({e}).dump(); }(), "entry 0: bad title"},
      {"title a number", with("title", 5), "entry 0: bad title"},
      {"body with a line break", with("body", "a\nb"), "entry 0: bad body"},
      {"stop too long", with("stop", std::string(600, 's')), "entry 0: bad stop"},
      {"sound not in the payload", with("sound", "audio/missing.mp3"), "entry 0: bad sound"},
      {"sound outside audio/", with("sound", "talwa.mp3"), "entry 0: bad sound"},
      {"sound climbing out", with("sound", "audio/../audio/talwa.mp3"), "entry 0: bad sound"},
      {"sound in a subfolder", with("sound", "audio/x/talwa.mp3"), "entry 0: bad sound"},
      {"sound of another type", with("sound", "audio/talwa.wav"), "entry 0: bad sound"},
      {"sound an address", with("sound", "http://example.com/a.mp3"), "entry 0: bad sound"},
      {"sound an id", with("sound", "adhan-talwa"), "entry 0: bad sound"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Schedule s;
    // A sentinel value: a rejected body must leave the schedule as it found it, handledUpTo
    // included.
    s.handledUpTo = 7;  // untouched on failure
    Status st = parseSchedule(c.body, kNow, payloadHas, s);
    EXPECT_EQ(st.text(), c.error);
    EXPECT_EQ(s.entries.size(), c.kept);
    if (!c.error.empty()) EXPECT_EQ(s.handledUpTo, 7);
  }
}

TEST(Schedule, KeptAcrossARestart) {
  TempData data;
  const std::string dir = data.root + "/FarselApp";
  // Nothing kept yet: background off, nothing to sound.
  Schedule none = loadSchedule(dir);
  EXPECT_FALSE(none.background);
  EXPECT_TRUE(none.entries.empty());

  Schedule s;
  ASSERT_TRUE(parseSchedule(body({entry(kNow + kMin), entry(kNow + 90 * kMin, "dhuhr", "chime")}, true, true).dump(), kNow,
                            payloadHas, s)
                  .ok());
  // handledUpTo is set by hand to check that the bookkeeping survives the save and load.
  s.handledUpTo = kNow - 5;
  ASSERT_EQ(saveSchedule(dir, s).text(), "");
  // The save writes through a temporary file; none may be left behind once it has succeeded.
  EXPECT_FALSE(std::filesystem::exists(dir + "/schedule.json.tmp"));
  // Read back long after: past entries stay (the late rule decides), and so
  // does a sound the payload of that day no longer has.
  const Schedule back = loadSchedule(dir);
  EXPECT_TRUE(back.background);
  EXPECT_TRUE(back.startAtSignIn);
  EXPECT_EQ(back.entries, s.entries);
  EXPECT_EQ(back.handledUpTo, kNow - 5);

  // What the page reads back: the three fields, nothing of the bookkeeping.
  const json page = json::parse(scheduleJson(back));
  EXPECT_EQ(page, body({entry(kNow + kMin), entry(kNow + 90 * kMin, "dhuhr", "chime")}, true, true));

  // A damaged or foreign file is no schedule at all.
  for (const char* bad : {"{\"background\":true,\"entries\":[", "{\"background\":true,\"entries\":[{\"at\":1}]}", "[]"}) {
    writeFile(dir + "/schedule.json", bad);
    Schedule b = loadSchedule(dir);
    EXPECT_FALSE(b.background) << bad;
    EXPECT_TRUE(b.entries.empty()) << bad;
  }
}

// Entries at kNow, kNow+90 min and kNow+400 min, all with the chime sound, shared by the dueAt
// cases.
Schedule threeEntries() {
  Schedule s;
  for (auto [at, id] : {std::pair{kNow, "fajr"}, std::pair{kNow + 90 * kMin, "sunrise"}, std::pair{kNow + 400 * kMin, "dhuhr"}})
    s.entries.push_back({at, id, "t", "b", "chime", "s"});
  return s;
}

TEST(Schedule, WhatSoundsWhen) {
  struct Case {
    const char* what;
    std::int64_t handled, now;
    bool windowOpen;
    const char* sounds;  // id, or nullptr
    std::int64_t handledAfter;
    std::optional<std::int64_t> wake;
  };
  // Two hours late, fajr is 120 minutes late and sunrise 30. The case expects no sound,
  // handledUpTo moved to sunrise (kNow+90 min) and the next wake at dhuhr. At kNow+91 min both are
  // due, and only sunrise, the later one, sounds.
  const Case cases[] = {
      {"before the first", 0, kNow - 1, false, nullptr, 0, kNow},
      {"on the minute", 0, kNow, false, "fajr", kNow, kNow + 90 * kMin},
      {"woken 5 minutes late", 0, kNow + 5 * kMin, false, "fajr", kNow, kNow + 90 * kMin},
      {"15 minutes late", 0, kNow + 15 * kMin, false, "fajr", kNow, kNow + 90 * kMin},
      {"woken 2 hours late: skipped, the later one sounds", 0, kNow + 2 * 60 * kMin, false, nullptr, kNow + 90 * kMin,
       kNow + 400 * kMin},
      {"two due at once: only the latest", 0, kNow + 91 * kMin, false, "sunrise", kNow + 90 * kMin, kNow + 400 * kMin},
      {"a window is open: the page sounds it", 0, kNow + kMin, true, nullptr, kNow, kNow + 90 * kMin},
      {"already handled", kNow, kNow + kMin, false, nullptr, kNow, kNow + 90 * kMin},
      {"all past", 0, kNow + 1000 * kMin, false, nullptr, kNow + 400 * kMin, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Schedule s = threeEntries();
    s.handledUpTo = c.handled;
    const Due d = dueAt(s, c.now, c.windowOpen);
    EXPECT_EQ(d.sound ? d.sound->id : "", c.sounds ? c.sounds : "");
    EXPECT_EQ(d.handledUpTo, c.handledAfter);
    EXPECT_EQ(d.wakeAt, c.wake);
  }
}

// Wakes at seeded random moments over two weeks of entries: every entry
// sounds at most once, and every one whose first wake after it comes within
// the late limit sounds exactly once.
TEST(Schedule, NothingSoundsTwiceOrGoesMissing) {
  Schedule s;
  // Pairs ten minutes apart, three hours and more between pairs.
  for (int i = 0; i < 40; ++i) s.entries.push_back({kNow + (i / 2) * 200 * kMin + (i % 2) * 10 * kMin, "fajr", "t", "b", "", "s"});
  // A fixed seed makes each run take the same wakes, so a failure repeats.
  std::mt19937_64 rng(28);
  std::map<std::int64_t, int> sounded;
  std::map<std::int64_t, std::int64_t> firstWakeAfter;
  // The walk starts one minute before the first entry and ends after the last pair, whose start is
  // at 19·200 min.
  for (std::int64_t now = kNow - kMin; now < kNow + 21 * 200 * kMin;) {
    const Due d = dueAt(s, now, false);
    for (const auto& a : s.entries)
      if (a.at > s.handledUpTo && a.at <= now && !firstWakeAfter.count(a.at)) firstWakeAfter[a.at] = now;
    if (d.sound) ++sounded[d.sound->at];
    s.handledUpTo = d.handledUpTo;
    // Mostly on time; now and then a sleep of up to three hours.
    const std::int64_t step = rng() % 4 == 0 ? static_cast<std::int64_t>(rng() % (180 * kMin)) : kMin;
    // When the schedule asks to wake before the step would end, it honours that half the time, so
    // both on-time and late wakes occur.
    now = d.wakeAt && *d.wakeAt < now + step && rng() % 2 ? *d.wakeAt : now + step;
  }
  for (const auto& a : s.entries) {
    SCOPED_TRACE(a.at);
    ASSERT_TRUE(firstWakeAfter.count(a.at));
    const bool onTime = firstWakeAfter[a.at] - a.at <= kLateLimitMs;
    // Of several due at one wake only the latest sounds.
    const bool latestAtItsWake = std::none_of(s.entries.begin(), s.entries.end(), [&](const Alert& b) {
      return b.at > a.at && b.at <= firstWakeAfter[a.at];
    });
    // Every entry gets exactly one or zero sounds: one only if its first wake was within the late
    // limit and no later entry was due by then.
    EXPECT_EQ(sounded[a.at], onTime && latestAtItsWake ? 1 : 0);
  }
}

TEST(Schedule, OpenWindowsByHeartbeat) {
  struct Beat {
    std::int64_t at;
    const char* page;
    bool open;
  };
  struct Case {
    const char* what;
    std::vector<Beat> beats;
    std::int64_t asked;
    bool open;
  };
  // An open heartbeat lasts under 60 s: at 59,999 ms the page counts as open, at 60,000 ms it no
  // longer does. A close only affects its own page, so b keeps the answer true.
  const Case cases[] = {
      {"none yet", {}, 0, false},
      {"59 s after a heartbeat", {{0, "a", true}}, 59'999, true},
      {"60 s after a heartbeat", {{0, "a", true}}, 60'000, false},
      {"closed", {{0, "a", true}, {1000, "a", false}}, 1001, false},
      {"one of two closed", {{0, "a", true}, {0, "b", true}, {1000, "a", false}}, 1001, true},
      {"closed, then reopened", {{0, "a", true}, {1000, "a", false}, {2000, "a", true}}, 2001, true},
      {"a late close of a stale page", {{0, "a", true}, {70'000, "a", false}, {70'000, "b", true}}, 70'001, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenPages pages;
    for (const auto& b : c.beats) pages.heartbeat(b.page, b.open, b.at);
    EXPECT_EQ(pages.anyOpen(c.asked), c.open);
  }
  // Many page ids, ever new: what is kept stays small.
  OpenPages pages;
  // 10,000 fresh page ids, 10 ms apart. However many arrive, the kept set must not grow past
  // kPagesKept.
  for (int i = 0; i < 10'000; ++i) pages.heartbeat("p" + std::to_string(i), true, i * 10);
  EXPECT_LE(pages.size(), kPagesKept);
  // The newest heartbeat, at 99,990 ms, is only 10 ms old at 100,000 ms, so pruning must keep the
  // recent pages.
  EXPECT_TRUE(pages.anyOpen(10'000 * 10));
}

TEST(Schedule, HeartbeatBodies) {
  struct Case {
    const char* body;
    bool ok, open;
  };
  // A page id must be non-empty and hold no space, and open must be a JSON boolean. Extra keys are
  // ignored, and anything but an object fails.
  const Case cases[] = {
      {R"({"page":"k3-9_Z","open":true})", true, true},
      {R"({"page":"k3","open":false,"extra":1})", true, false},
      {R"({"page":"","open":true})", false, false},
      {R"({"page":"a b","open":true})", false, false},
      {R"({"page":"a","open":"true"})", false, false},
      {R"({"open":true})", false, false},
      {R"(["a",true])", false, false},
      {"{", false, false},
  };
  for (const auto& c : cases) {
    std::string page;
    bool open = false;
    EXPECT_EQ(parseHeartbeat(c.body, page, open).ok(), c.ok) << c.body;
    // open is compared only when parsing succeeded, since a failed parse promises nothing about
    // it.
    if (c.ok) EXPECT_EQ(open, c.open) << c.body;
  }
}

}  // namespace
