#include "store.h"

#include <filesystem>
#include <fstream>

#include "embedded.h"
#include "platform.h"

namespace fs = std::filesystem;

std::atomic<std::shared_ptr<const AppRoot>> current;

bool Fsys::read(const Entry& e, std::uint64_t off, std::uint64_t len, std::string& out) const {
  if (e.dir || off > e.size || len > e.size - off) return false;
  if (e.inMemory) {
    out.append(e.mem.data() + off, len);
    return true;
  }
  std::ifstream f(plat::pathOf(e.path), std::ios::binary);
  if (!f) return false;
  f.seekg(static_cast<std::streamoff>(off));
  std::size_t at = out.size();
  out.resize(at + len);
  f.read(out.data() + at, static_cast<std::streamsize>(len));
  if (static_cast<std::uint64_t>(f.gcount()) != len) {
    out.resize(at);
    return false;
  }
  return true;
}

bool Fsys::readAll(std::string_view name, std::string& out) const {
  Entry e;
  if (!open(name, e) || e.dir) return false;
  return read(e, 0, e.size, out);
}

MemFs::MemFs(const std::map<std::string, std::string>& files) {
  for (const auto& [name, data] : files) {
    owned_.push_back(std::make_unique<std::string>(data));
    add(name, *owned_.back());
  }
}

void MemFs::add(std::string name, std::string_view data) {
  for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
    dirs_.insert(name.substr(0, slash));
  files_[std::move(name)] = data;
}

bool MemFs::open(std::string_view name, Entry& out) const {
  out = Entry{};
  if (auto it = files_.find(name); it != files_.end()) {
    out.size = it->second.size();
    out.inMemory = true;
    out.mem = it->second;
    return true;
  }
  if (dirs_.contains(name)) {
    out.dir = true;
    return true;
  }
  return false;
}

bool DiskFs::open(std::string_view name, Entry& out) const {
  out = Entry{};
  if (!safeName(name)) return false;
  std::string p(name);
#ifdef _WIN32
  for (char& c : p)
    if (c == '/') c = '\\';
#endif
  p = plat::join(root_, p);
  std::error_code ec;
  auto st = fs::status(plat::pathOf(p), ec);
  if (ec || !fs::exists(st)) return false;
  out.dir = fs::is_directory(st);
  if (!out.dir) {
    out.size = fs::file_size(plat::pathOf(p), ec);
    if (ec) return false;
  }
  out.path = std::move(p);
  return true;
}

std::string appsDir() { return plat::join(plat::dataDir(), "app"); }

std::string trimSpace(std::string_view s) {
  const char* ws = " \t\r\n\v\f";
  auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return "";
  auto e = s.find_last_not_of(ws);
  return std::string(s.substr(b, e - b + 1));
}

std::string readManifest(const Fsys& fs, Manifest& m) {
  std::string raw;
  if (!fs.readAll(kManifestName, raw)) return "open app-manifest.json: file does not exist";
  if (std::string err = parseManifest(raw, m); !err.empty()) return err;
  if (!manifestComplete(m)) return "bad manifest";
  return "";
}

static bool readText(const std::string& path, std::string& out) {
  std::ifstream f(plat::pathOf(path), std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !f.bad();
}

void initRoot() {
  auto builtIn = std::make_shared<AppRoot>();
  builtIn->fsys = embeddedTree();
  readManifest(*builtIn->fsys, builtIn->man);  // a broken built-in manifest still serves
  std::shared_ptr<const AppRoot> choice = builtIn;

  const std::string store = appsDir();
  std::string raw;
  if (readText(plat::join(store, "current.txt"), raw)) {
    std::string name = trimSpace(raw);
    if (safePath(name) && name.find('/') == std::string::npos) {
      auto disk = std::make_shared<AppRoot>();
      std::string folder = plat::join(store, name);
      disk->fsys = std::make_shared<DiskFs>(folder);
      if (readManifest(*disk->fsys, disk->man).empty() && builtIn->man.built < disk->man.built) choice = disk;
    }
  }
  current.store(choice);
  cleanOld();
}

void cleanOld() {
  const std::string store = appsDir();
  std::string raw;
  readText(plat::join(store, "current.txt"), raw);
  const std::string keep = trimSpace(raw);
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
