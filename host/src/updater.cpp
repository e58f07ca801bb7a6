#include "updater.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform.h"
#include "release.h"
#include "store.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kManifestLimit = 4u << 20;
constexpr std::size_t kFileLimit = 64u << 20;
constexpr int kClientTimeoutSec = 60;
constexpr auto kFirstPass = std::chrono::seconds(20);
constexpr auto kPassInterval = std::chrono::hours(1);

std::string siteBase() {
  std::string site = plat::env("FARSEL_SITE");
  if (site.empty()) site = kPublisherSite;
  while (!site.empty() && site.back() == '/') site.pop_back();
  return site;
}

std::string remoteBase() { return siteBase() + "/quran/"; }

// Local time as fourteen digits, YYYYMMDDhhmmss.
std::string stamp() {
  std::tm tm = plat::localTime(std::time(nullptr));
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
  return buf;
}

Status fsError(const char* op, const std::string& path, const std::error_code& ec) {
  return Status::fail(std::string(op) + " " + path + ": " + plat::errorText(ec));
}

// Removes the staging folder whichever way the pass ends.
struct RemoveOnExit {
  std::string path;
  ~RemoveOnExit() {
    std::error_code ec;
    fs::remove_all(plat::pathOf(path), ec);
  }
};

Status pass(ActiveRoot& current) {
  plat::HttpSession http;
  std::shared_ptr<const AppRoot> cur = current.load();

  std::string raw;
  if (Status st = fetch(remoteBase() + "app-manifest.json?t=" + stamp(), kManifestLimit, raw); !st.ok()) return st;
  Manifest m;
  if (!parseManifest(raw, m).ok() || !manifestComplete(m)) return Status::fail("bad remote manifest");
  if (m.version == cur->man.version || cur->man.built >= m.built) return {};

  // A folder name is one path element: a "/" in the version would place the
  // staging folder elsewhere.
  const std::string dir = "v-" + m.version;
  if (!safePath(dir) || dir.find('/') != std::string::npos) return Status::fail("bad version");

  const std::string store = appsDir();
  const std::string part = plat::join(store, dir + ".part");
  std::error_code ec;
  // Stale files left in the staging folder would end up in the payload.
  fs::remove_all(plat::pathOf(part), ec);
  if (ec) return fsError("remove", part, ec);
  RemoveOnExit cleanup{part};

  std::set<std::string> folders{part};
  for (const auto& [name, entry] : m.files) {
    const std::string& hash = entry.hash;
    if (!safeName(name) || hash.size() != 64)
      return Status::fail("bad file entry");

    std::string data;
    bool have = false;
    if (auto it = cur->man.files.find(name); it != cur->man.files.end() && it->second.hash == hash)
      have = cur->fsys->readAll(name, data);
    if (!have) {
      if (Status st = fetch(remoteBase() + name + "?v=" + hash.substr(0, 12), kFileLimit, data); !st.ok()) return st;
    }
    if (plat::sha256hex(data) != hash) return Status::fail("checksum mismatch: " + name);

    const std::string target = plat::join(part, plat::nativeName(name));
    fs::path parent = plat::pathOf(target).parent_path();
    fs::create_directories(parent, ec);
    if (ec) return fsError("mkdir", plat::textOf(parent), ec);
    for (fs::path p = parent; plat::textOf(p).size() > part.size(); p = p.parent_path()) folders.insert(plat::textOf(p));
    if (Status st = plat::writeFileSynced(target, data); !st.ok()) return st;
  }
  if (Status st = plat::writeFileSynced(plat::join(part, std::string(kManifestName)), raw); !st.ok()) return st;
  // The staged files are on the disk; make their names durable too before
  // the folder is named in current.txt.
  for (const auto& f : folders) plat::syncDir(f);

  const std::string final = plat::join(store, dir);
  fs::remove_all(plat::pathOf(final), ec);
  if (Status st = plat::renameFolder(part, final); !st.ok()) return st;
  plat::syncDir(store);

  // current.txt is replaced whole, never left half written.
  const std::string tmp = plat::join(store, "current.txt.tmp");
  if (Status st = plat::writeFileSynced(tmp, dir); !st.ok()) return st;
  if (Status st = plat::renameReplace(tmp, plat::join(store, "current.txt")); !st.ok()) return st;
  plat::syncDir(store);

  current.store(diskPayload(store, dir, std::move(m)));
  return {};
}

}  // namespace

std::string downloadPage() { return siteBase() + "/free.php"; }

Status fetch(const std::string& url, std::size_t limit, std::string& body) {
  plat::HttpReply r = plat::httpGet(url, limit, kClientTimeoutSec);
  if (!r.err.empty()) return Status::fail(r.err);
  if (r.status != 200) return Status::fail(r.statusLine);
  body = std::move(r.body);
  return {};
}

Status Updater::checkUpdate() {
  std::lock_guard lock(passMu_);
  try {
    return pass(current_);
  } catch (const std::exception& e) {
    return Status::fail(e.what());
  }
}

void Updater::request(std::function<void(const Status&)> done) {
  std::unique_lock lock(mu_);
  if (Status st = ensureThread(); !st.ok()) {
    lock.unlock();
    done(st);
    return;
  }
  waiting_.push_back(std::move(done));
  wake_.notify_one();
}

void Updater::start() {
  std::lock_guard lock(mu_);
  next_ = std::chrono::steady_clock::now() + kFirstPass;
  (void)ensureThread();  // without a thread there are no background passes
  wake_.notify_one();
}

Status Updater::ensureThread() {
  if (running_) return {};
  try {
    std::thread([this] { loop(); }).detach();
  } catch (const std::exception& e) {
    return Status::fail(std::string("cannot start the updater: ") + e.what());
  }
  running_ = true;
  return {};
}

// The one thread that runs passes for the endpoint and the schedule.
void Updater::loop() {
  std::unique_lock lock(mu_);
  for (;;) {
    if (next_)
      wake_.wait_until(lock, *next_, [this] { return !waiting_.empty(); });
    else
      wake_.wait(lock, [this] { return !waiting_.empty(); });
    const auto now = std::chrono::steady_clock::now();
    const bool due = next_ && now >= *next_;
    if (waiting_.empty() && !due) continue;
    if (due) next_ = now + kPassInterval;
    auto batch = std::move(waiting_);
    waiting_.clear();
    lock.unlock();
    const Status st = checkUpdate();
    for (auto& done : batch) {
      try {
        done(st);
      } catch (...) {
        // One requester's failure to take its answer touches no other.
      }
    }
    batch.clear();
    lock.lock();
  }
}
