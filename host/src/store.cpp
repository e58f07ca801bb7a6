#include "store.h"

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "embedded.h"
#include "platform.h"

namespace fs = std::filesystem;

std::string appsDir() { return plat::join(plat::dataDir(), "app"); }

Status readManifest(const Fsys& fs, Manifest& m) {
  std::string raw;
  if (!fs.readAll(kManifestName, raw)) return Status::fail("open app-manifest.json: file does not exist");
  if (Status st = parseManifest(raw, m); !st.ok()) return st;
  if (!manifestComplete(m)) return Status::fail("bad manifest");
  return {};
}

std::shared_ptr<const Fsys> folderTree(const std::string& dir, const Manifest& m) {
  std::vector<std::string> names{std::string(kManifestName)};
  for (const auto& [name, e] : m.files) names.push_back(name);
  return std::make_shared<DiskFs>(dir, names);
}

namespace {

constexpr std::size_t kCurrentTxtLimit = 4096;

// The text of current.txt. Anything but a readable plain file of a few
// bytes (a folder, a link, a device, a read error) counts as no file.
bool readCurrentTxt(const std::string& store, std::string& out) {
  const fs::path p = plat::pathOf(plat::join(store, "current.txt"));
  std::error_code ec;
  const auto st = fs::symlink_status(p, ec);
  if (ec || !fs::is_regular_file(st) || fs::file_size(p, ec) > kCurrentTxtLimit || ec) return false;
  try {
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
  } catch (const std::exception&) {
    out.clear();
    return false;
  }
}

// The downloaded payload named `name`, when its folder (not a link) holds a
// complete manifest.
std::shared_ptr<const AppRoot> downloaded(const std::string& store, const std::string& name) {
  const std::string dir = plat::join(store, name);
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(plat::pathOf(dir), ec))) return nullptr;
  Manifest m;
  if (!readManifest(DiskFs(dir, {std::string(kManifestName)}), m).ok()) return nullptr;
  return diskPayload(store, name, std::move(m));
}

}  // namespace

std::shared_ptr<const AppRoot> diskPayload(const std::string& store, const std::string& name, Manifest m) {
  auto* root = new AppRoot{folderTree(plat::join(store, name), m), std::move(m)};
  return std::shared_ptr<const AppRoot>(root, [store, name](const AppRoot* r) noexcept {
    delete r;  // its files are unmapped first
    try {
      // Only a folder that current.txt plainly names another in place of:
      // the active folder stays, and so does any folder while current.txt
      // cannot be read (the next start sorts the store out).
      std::string raw;
      if (!readCurrentTxt(store, raw)) return;
      const std::string named = currentFolderName(raw);
      if (named.empty() || named == name) return;
      // Off the thread that let go, which may be serving.
      std::thread([dir = plat::join(store, name)] {
        std::error_code ec;
        fs::remove_all(plat::pathOf(dir), ec);
      }).detach();
    } catch (const std::exception&) {
      // Removed at the next start.
    }
  });
}

void initRoot(ActiveRoot& current) {
  auto builtIn = std::make_shared<AppRoot>();
  builtIn->fsys = embeddedTree();
  (void)readManifest(*builtIn->fsys, builtIn->man);  // a broken built-in manifest still serves
  std::shared_ptr<const AppRoot> choice = builtIn;
  try {
    const std::string store = appsDir();
    std::string raw;
    if (readCurrentTxt(store, raw)) {
      if (std::string name = currentFolderName(raw); !name.empty()) {
        auto disk = downloaded(store, name);
        if (disk && builtIn->man.built < disk->man.built) choice = disk;
      }
    }
  } catch (const std::exception&) {
    // The built-in payload serves.
  }
  current.store(choice);
  cleanOld();
}

void cleanOld() {
  try {
    const std::string store = appsDir();
    std::string raw;
    readCurrentTxt(store, raw);
    const std::string_view keep = trimSpace(raw);
    std::error_code ec;
    fs::directory_iterator it(plat::pathOf(store), ec);
    std::vector<fs::path> doomed;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const fs::path& p = it->path();
      const std::string name = plat::textOf(p.filename());
      std::error_code e2;
      const auto st = fs::symlink_status(p, e2);
      if (e2) continue;
      std::error_code e3;
      const bool linkedFolder = fs::is_symlink(st) && fs::is_directory(fs::status(p, e3));
      if (name == "current.txt.tmp" || linkedFolder || (fs::is_directory(st) && name != keep)) doomed.push_back(p);
    }
    // remove_all takes a link away without following it.
    for (const auto& p : doomed) fs::remove_all(p, ec);
  } catch (const std::exception&) {
    // What is left is removed at the next start.
  }
}
