/*
 * Helpers over the payload's name-to-content map: they substitute text in chosen files, hash names
 * and contents into one digest, and build a manifest. The manifest lists a SHA-256 hash and a size
 * for each file, and its version comes from those entries.
 */
#include "pack_files.h"

#include <vector>

#include "platform.h"

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  // The search resumes after the inserted `to`, so a `to` that contains `from` is not replaced
  // again.
  for (auto pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
    s.replace(pos, from.size(), to);
}

void fillIn(Files& files, std::initializer_list<std::string> names, std::string_view from, std::string_view to) {
  for (const std::string& name : names)
    if (auto it = files.find(name); it != files.end()) replaceAll(it->second, from, to);
}

std::string digestOf(const Files& files, const std::function<bool(const std::string&)>& keep) {
  std::vector<std::string_view> parts;
  for (const auto& [name, data] : files) {
    // An empty `keep` keeps every file.
    if (keep && !keep(name)) continue;
    parts.push_back(name);
    parts.push_back(data);
  }
  return plat::sha256hex(parts);
}

Manifest manifestOf(std::string_view app, const std::string& shell, std::int64_t built, const Files& files,
                    std::string_view dir) {
  Manifest m;
  m.app = app;
  m.shell = shell;
  m.built = built;
  for (const auto& [name, data] : files)
    m.files[name.substr(dir.size())] = FileEntry{plat::sha256hex(data), static_cast<std::int64_t>(data.size())};
  // The version is the first 12 hex digits of a SHA-256 over the JSON that filesDigestJson makes
  // of the entries.
  m.version = plat::sha256hex(filesDigestJson(m.files)).substr(0, 12);
  return m;
}
