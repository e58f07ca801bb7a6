#include "fstree.h"

#include <filesystem>
#include <fstream>

#include "manifest.h"
#include "platform.h"

namespace fs = std::filesystem;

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
  std::string p = plat::join(root_, plat::nativeName(name));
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
