#include "updater.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <thread>

#include "platform.h"
#include "store.h"

namespace fs = std::filesystem;

std::mutex updMu;

namespace {

constexpr const char* kDefaultSite = "https://farsel.example";
constexpr std::size_t kManifestLimit = 4u << 20;
constexpr std::size_t kFileLimit = 64u << 20;
constexpr int kClientTimeoutSec = 60;

std::string stamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
  return buf;
}

std::string fsError(const char* op, const std::string& path, const std::error_code& ec) {
  return std::string(op) + " " + path + ": " + ec.message();
}

// Removes the staging folder whichever way the pass ends.
struct RemoveOnExit {
  std::string path;
  ~RemoveOnExit() {
    std::error_code ec;
    fs::remove_all(plat::pathOf(path), ec);
  }
};

}  // namespace

std::string siteBase() {
  const char* v = std::getenv("FARSEL_SITE");
  std::string site = v && *v ? v : kDefaultSite;
  while (!site.empty() && site.back() == '/') site.pop_back();
  return site;
}

std::string remoteBase() { return siteBase() + "/quran/"; }
std::string downloadPage() { return siteBase() + "/free.php"; }

std::string fetch(const std::string& url, std::size_t limit, std::string& body) {
  plat::HttpReply r = plat::httpGet(url, limit, kClientTimeoutSec);
  if (!r.err.empty()) return r.err;
  if (r.status != 200) return r.statusLine;
  body = std::move(r.body);
  return "";
}

std::string checkUpdate() {
  std::lock_guard lock(updMu);
  plat::HttpSession http;
  std::shared_ptr<const AppRoot> cur = current.load();

  std::string raw;
  if (std::string err = fetch(remoteBase() + "app-manifest.json?t=" + stamp(), kManifestLimit, raw); !err.empty())
    return err;
  Manifest m;
  if (!parseManifest(raw, m).empty() || !manifestComplete(m)) return "bad remote manifest";
  if (m.version == cur->man.version || cur->man.built >= m.built) return "";

  // A folder name is one path element: a "/" in the version would place the
  // staging folder elsewhere.
  const std::string dir = "v-" + m.version;
  if (!safePath(dir) || dir.find('/') != std::string::npos) return "bad version";

  const std::string store = appsDir();
  const std::string part = plat::join(store, dir + ".part");
  std::error_code ec;
  fs::remove_all(plat::pathOf(part), ec);
  RemoveOnExit cleanup{part};

  std::set<std::string> folders{part};
  for (const auto& [name, entry] : m.files) {
    const std::string& hash = entry.hash;
    if (!safePath(name) || name.find("..") != std::string::npos || hash.size() != 64) return "bad file entry";

    std::string data;
    bool have = false;
    if (auto it = cur->man.files.find(name); it != cur->man.files.end() && it->second.hash == hash)
      have = cur->fsys->readAll(name, data);
    if (!have) {
      if (std::string err = fetch(remoteBase() + name + "?v=" + hash.substr(0, 12), kFileLimit, data); !err.empty())
        return err;
    }
    if (plat::sha256hex(data) != hash) return "checksum mismatch: " + name;

    std::string rel = name;
#ifdef _WIN32
    for (char& c : rel)
      if (c == '/') c = '\\';
#endif
    const std::string target = plat::join(part, rel);
    fs::path parent = plat::pathOf(target).parent_path();
    fs::create_directories(parent, ec);
    if (ec) return fsError("mkdir", plat::textOf(parent), ec);
    for (fs::path p = parent; plat::textOf(p).size() > part.size(); p = p.parent_path()) folders.insert(plat::textOf(p));
    if (std::string err = plat::writeFileSynced(target, data); !err.empty()) return err;
  }
  if (std::string err = plat::writeFileSynced(plat::join(part, std::string(kManifestName)), raw); !err.empty())
    return err;
  // The staged files are on the disk; make their names durable too before
  // the folder is named in current.txt.
  for (const auto& f : folders) plat::syncDir(f);

  const std::string final = plat::join(store, dir);
  fs::remove_all(plat::pathOf(final), ec);
  fs::rename(plat::pathOf(part), plat::pathOf(final), ec);
  if (ec) return fsError("rename", part, ec);
  plat::syncDir(store);

  // current.txt is replaced whole, never left half written.
  const std::string tmp = plat::join(store, "current.txt.tmp");
  if (std::string err = plat::writeFileSynced(tmp, dir); !err.empty()) return err;
  if (std::string err = plat::renameReplace(tmp, plat::join(store, "current.txt")); !err.empty()) return err;
  plat::syncDir(store);

  auto next = std::make_shared<AppRoot>();
  next->fsys = std::make_shared<DiskFs>(final);
  next->man = std::move(m);
  current.store(std::move(next));
  return "";
}

void startUpdater() {
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::seconds(20));
    for (;;) {
      checkUpdate();
      std::this_thread::sleep_for(std::chrono::hours(1));
    }
  }).detach();
}
