#include "store.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "embedded.h"
#include "platform.h"

namespace fs = std::filesystem;

std::atomic<std::shared_ptr<const AppRoot>> current;

std::string appsDir() { return plat::join(plat::dataDir(), "app"); }

Status readManifest(const Fsys& fs, Manifest& m) {
  std::string raw;
  if (!fs.readAll(kManifestName, raw)) return Status::fail("open app-manifest.json: file does not exist");
  if (Status st = parseManifest(raw, m); !st.ok()) return st;
  if (!manifestComplete(m)) return Status::fail("bad manifest");
  return {};
}

namespace {

bool readText(const std::string& path, std::string& out) {
  std::ifstream f(plat::pathOf(path), std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !f.bad();
}

}  // namespace

void initRoot() {
  auto builtIn = std::make_shared<AppRoot>();
  builtIn->fsys = embeddedTree();
  (void)readManifest(*builtIn->fsys, builtIn->man);  // a broken built-in manifest still serves
  std::shared_ptr<const AppRoot> choice = builtIn;

  const std::string store = appsDir();
  std::string raw;
  if (readText(plat::join(store, "current.txt"), raw)) {
    if (std::string name = currentFolderName(raw); !name.empty()) {
      auto disk = std::make_shared<AppRoot>();
      disk->fsys = std::make_shared<DiskFs>(plat::join(store, name));
      if (readManifest(*disk->fsys, disk->man).ok() && builtIn->man.built < disk->man.built) choice = disk;
    }
  }
  current.store(choice);
  cleanOld();
}

void cleanOld() {
  const std::string store = appsDir();
  std::string raw;
  readText(plat::join(store, "current.txt"), raw);
  const std::string_view keep = trimSpace(raw);
  std::error_code ec;
  fs::directory_iterator it(plat::pathOf(store), ec);
  if (ec) return;
  std::vector<fs::path> doomed;
  for (const auto& de : it) {
    std::error_code e2;
    if (de.is_directory(e2) && !de.is_symlink(e2) && plat::textOf(de.path().filename()) != keep) doomed.push_back(de.path());
  }
  for (const auto& p : doomed) fs::remove_all(p, ec);
}
