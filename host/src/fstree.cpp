#include "fstree.h"

#include <filesystem>

#include "manifest.h"
#include "platform.h"

namespace fs = std::filesystem;

bool Fsys::readAll(std::string_view name, std::string& out) const {
  Entry e;
  if (!open(name, e) || e.dir || e.unavailable) return false;
  out.append(e.mem);
  return true;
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
    files_.try_emplace(name);
  }
}

bool DiskFs::open(std::string_view name, Entry& out) const {
  out = Entry{};
  if (dirs_.contains(name)) {
    out.dir = true;
    return true;
  }
  std::unique_lock hold(lock_);
  auto it = files_.find(name);
  if (it == files_.end()) return false;
  if (!it->second) {
    // Mapped outside the lock; a failure is not remembered, so the next
    // request tries again.
    hold.unlock();
    const std::string path = plat::join(root_, plat::nativeName(name));
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(plat::pathOf(path), ec))) return false;  // gone, or a link
    std::shared_ptr<const std::string_view> bytes;
    if (!plat::mapFile(path, bytes).ok()) {
      out.unavailable = true;
      return true;
    }
    hold.lock();
    if (!it->second) it->second = std::move(bytes);  // else another request mapped it first
  }
  out.mem = *it->second;
  return true;
}
