#include "fstree.h"

#include <filesystem>
#include <fstream>

#include "manifest.h"
#include "platform.h"

namespace fs = std::filesystem;

bool Fsys::readAll(std::string_view name, std::string& out) const {
  Entry e;
  if (!open(name, e) || e.dir) return false;
  if (e.inMemory) {
    out.append(e.mem);
    return true;
  }
  try {
    std::ifstream f(plat::pathOf(e.path), std::ios::binary);
    if (!f) return false;
    const std::size_t at = out.size();
    out.resize(at + e.size);
    f.read(out.data() + at, static_cast<std::streamsize>(e.size));
    if (static_cast<std::uint64_t>(f.gcount()) != e.size) {
      out.resize(at);
      return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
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

DiskFs::DiskFs(std::string root, const std::vector<std::string>& names) : root_(std::move(root)) {
  for (const auto& name : names) {
    if (!safeName(name)) continue;
    for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      dirs_.insert(name.substr(0, slash));
    files_.insert(name);
  }
}

bool DiskFs::open(std::string_view name, Entry& out) const {
  out = Entry{};
  if (dirs_.contains(name)) {
    out.dir = true;
    return true;
  }
  if (!files_.contains(name)) return false;
  std::string p = plat::join(root_, plat::nativeName(name));
  std::error_code ec;
  auto st = fs::symlink_status(plat::pathOf(p), ec);
  if (ec || !fs::is_regular_file(st)) return false;
  out.size = fs::file_size(plat::pathOf(p), ec);
  if (ec) return false;
  out.path = std::move(p);
  return true;
}
