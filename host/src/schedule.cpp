#include "schedule.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "manifest.h"
#include "platform.h"

using nlohmann::json;

namespace {

constexpr std::size_t kTextBytes = 512;
constexpr std::size_t kIdBytes = 40;
constexpr std::size_t kPageIdBytes = 64;
constexpr const char* kFileName = "schedule.json";

// Plain text of a sensible length: no control characters (the parser has
// already refused broken UTF-8).
bool plainText(const json& v) {
  if (!v.is_string()) return false;
  const auto& s = v.get_ref<const std::string&>();
  if (s.size() > kTextBytes) return false;
  return std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

bool idText(const json& v) {
  if (!v.is_string()) return false;
  const auto& s = v.get_ref<const std::string&>();
  return !s.empty() && s.size() <= kIdBytes && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' || c == '_' || c == '-';
  });
}

// "", "chime" or a file "audio/<name>.mp3" directly in the payload's audio folder.
bool soundName(const std::string& s, const std::function<bool(const std::string&)>& exists) {
  if (s.empty() || s == "chime") return true;
  constexpr std::string_view dir = "audio/", ext = ".mp3";
  if (!s.starts_with(dir) || !s.ends_with(ext) || s.size() <= dir.size() + ext.size()) return false;
  if (s.find('/', dir.size()) != std::string::npos || !safeName(s)) return false;
  return exists(s);
}

// The fields shared by a posted schedule and the kept file. `times` checks
// each entry against the clock; the kept file's entries may lie in the past.
Status readSchedule(const json& j, const std::function<bool(const std::string&)>& soundExists,
                    const std::function<Status(std::int64_t)>& checkTime, Schedule& out) {
  if (!j.is_object()) return Status::fail("not an object");
  Schedule s;
  for (auto [key, flag] : {std::pair{"background", &s.background}, std::pair{"startAtSignIn", &s.startAtSignIn}}) {
    auto it = j.find(key);
    if (it == j.end()) continue;
    if (!it->is_boolean()) return Status::fail(std::string(key) + " is not true or false");
    *flag = it->get<bool>();
  }
  auto list = j.find("entries");
  if (list == j.end() || !list->is_array()) return Status::fail("no entries list");
  if (list->size() > kScheduleEntries) return Status::fail("more than 40 entries");
  std::int64_t last = INT64_MIN;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const json& e = (*list)[i];
    const std::string where = "entry " + std::to_string(i) + ": ";
    if (!e.is_object()) return Status::fail(where + "not an object");
    auto field = [&](const char* k) -> const json& {
      static const json missing;
      auto it = e.find(k);
      return it == e.end() ? missing : *it;
    };
    Alert a;
    const json& at = field("at");
    if (!at.is_number_integer()) return Status::fail(where + "bad time");
    a.at = at.get<std::int64_t>();
    if (a.at < last) return Status::fail(where + "out of order");
    last = a.at;
    if (Status st = checkTime(a.at); !st.ok()) return Status::fail(where + st.text());
    if (!idText(field("id"))) return Status::fail(where + "bad id");
    a.id = field("id").get<std::string>();
    for (auto [k, text] : {std::pair{"title", &a.title}, std::pair{"body", &a.body}, std::pair{"stop", &a.stop}}) {
      if (!plainText(field(k))) return Status::fail(where + "bad " + k);
      *text = field(k).get<std::string>();
    }
    if (!field("sound").is_string() || !soundName(field("sound").get<std::string>(), soundExists))
      return Status::fail(where + "bad sound");
    a.sound = field("sound").get<std::string>();
    s.entries.push_back(std::move(a));
  }
  out = std::move(s);
  return {};
}

json entriesJson(const std::vector<Alert>& entries) {
  json list = json::array();
  for (const auto& a : entries)
    list.push_back({{"at", a.at}, {"id", a.id}, {"title", a.title}, {"body", a.body}, {"sound", a.sound}, {"stop", a.stop}});
  return list;
}

}  // namespace

Status parseSchedule(std::string_view body, std::int64_t nowMs,
                     const std::function<bool(const std::string&)>& soundExists, Schedule& out) {
  if (body.size() > kScheduleBytes) return Status::fail("body over 64 KiB");
  json j = json::parse(body.begin(), body.end(), nullptr, false);
  if (j.is_discarded()) return Status::fail("invalid json");
  auto inRange = [nowMs](std::int64_t at) -> Status {
    if (at < nowMs - kSchedulePastMs) return Status::fail("time in the past");
    if (at > nowMs + kScheduleHorizonMs) return Status::fail("time beyond eight days");
    return {};
  };
  Schedule s;
  try {
    if (Status st = readSchedule(j, soundExists, inRange, s); !st.ok()) return st;
  } catch (const std::exception&) {
    return Status::fail("bad schedule");
  }
  std::erase_if(s.entries, [nowMs](const Alert& a) { return a.at <= nowMs; });
  out = std::move(s);
  return {};
}

std::string scheduleJson(const Schedule& s) {
  json j = {{"background", s.background}, {"startAtSignIn", s.startAtSignIn}, {"entries", entriesJson(s.entries)}};
  return j.dump();
}

Status saveSchedule(const std::string& dir, const Schedule& s) {
  json j = {{"background", s.background},
            {"startAtSignIn", s.startAtSignIn},
            {"entries", entriesJson(s.entries)},
            {"handledUpTo", s.handledUpTo}};
  std::error_code ec;
  std::filesystem::create_directories(plat::pathOf(dir), ec);
  const std::string path = plat::join(dir, kFileName), tmp = path + ".tmp";
  if (Status st = plat::writeFileSynced(tmp, j.dump()); !st.ok()) return st;
  return plat::renameReplace(tmp, path);
}

Schedule loadSchedule(const std::string& dir) {
  Schedule s;
  try {
    const auto path = plat::pathOf(plat::join(dir, kFileName));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec)) ||
        std::filesystem::file_size(path, ec) > 2 * kScheduleBytes || ec)
      return s;
    std::ifstream f(path, std::ios::binary);
    const std::string raw{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    json j = json::parse(raw, nullptr, false);
    // The payload may have changed since: a sound it no longer has plays
    // as the chime (see the resident loop), so any well-formed name is kept.
    if (j.is_discarded() || !readSchedule(j, [](const std::string&) { return true; },
                                          [](std::int64_t) { return Status(); }, s)
                                 .ok())
      return Schedule{};
    if (auto it = j.find("handledUpTo"); it != j.end() && it->is_number_integer()) s.handledUpTo = it->get<std::int64_t>();
  } catch (const std::exception&) {
    return Schedule{};
  }
  return s;
}

Due dueAt(const Schedule& s, std::int64_t nowMs, bool windowOpen) {
  Due d;
  d.handledUpTo = s.handledUpTo;
  const Alert* latest = nullptr;
  for (const auto& a : s.entries) {
    if (a.at <= s.handledUpTo) continue;
    if (a.at > nowMs) {
      d.wakeAt = a.at;
      break;
    }
    latest = &a;
  }
  if (!latest) return d;
  d.handledUpTo = latest->at;
  if (!windowOpen && nowMs - latest->at <= kLateLimitMs) d.sound = *latest;
  return d;
}

std::optional<Alert> nextAfter(const Schedule& s, std::int64_t afterMs) {
  for (const auto& a : s.entries)
    if (a.at > afterMs) return a;
  return std::nullopt;
}

void OpenPages::heartbeat(const std::string& page, bool open, std::int64_t nowMs) {
  std::erase_if(seen_, [nowMs](const auto& p) { return nowMs - p.second >= kAliveMs; });
  if (!open) {
    seen_.erase(page);
    return;
  }
  seen_[page] = nowMs;
  while (seen_.size() > kPagesKept)
    seen_.erase(std::min_element(seen_.begin(), seen_.end(), [](const auto& a, const auto& b) { return a.second < b.second; }));
}

bool OpenPages::anyOpen(std::int64_t nowMs) const {
  return std::any_of(seen_.begin(), seen_.end(), [nowMs](const auto& p) { return nowMs - p.second < kAliveMs; });
}

Status parseHeartbeat(std::string_view body, std::string& page, bool& open) {
  json j = json::parse(body.begin(), body.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Status::fail("invalid json");
  auto p = j.find("page"), o = j.find("open");
  if (p == j.end() || !p->is_string() || o == j.end() || !o->is_boolean()) return Status::fail("bad heartbeat");
  const auto& id = p->get_ref<const std::string&>();
  if (id.empty() || id.size() > kPageIdBytes || !std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
      }))
    return Status::fail("bad page id");
  page = id;
  open = o->get<bool>();
  return {};
}
