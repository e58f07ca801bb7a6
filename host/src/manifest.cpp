#include "manifest.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

Status parseManifest(std::string_view raw, Manifest& m) try {
  json j = json::parse(raw.begin(), raw.end(), nullptr, false);
  if (j.is_discarded()) return Status::fail("invalid json");
  if (!j.is_object()) return Status::fail("manifest is not an object");
  auto text = [&](const char* key, std::string& out) -> bool {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  if (!text("app", m.app) || !text("version", m.version) || !text("shell", m.shell))
    return Status::fail("manifest field of the wrong type");
  if (auto it = j.find("built"); it != j.end() && !it->is_null()) {
    if (!it->is_number_integer()) return Status::fail("manifest field of the wrong type");
    m.built = it->get<std::int64_t>();
  }
  if (auto it = j.find("files"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) return Status::fail("manifest field of the wrong type");
    for (auto& [name, v] : it->items()) {
      if (!v.is_array()) return Status::fail("manifest field of the wrong type");
      FileEntry e;
      if (v.size() > 0 && v[0].is_string()) e.hash = v[0].get<std::string>();
      if (v.size() > 1 && v[1].is_number_integer()) e.size = v[1].get<std::int64_t>();
      m.files[name] = std::move(e);
    }
  }
  return {};
} catch (const std::exception& e) {
  return Status::fail(std::string("manifest: ") + e.what());
}

bool manifestComplete(const Manifest& m) {
  return m.app == kAppId && !m.version.empty() && !m.files.empty();
}

static bool safeChar(char c, bool first) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') return true;
  return !first && (c == '.' || c == '/' || c == '-');
}

bool safePath(std::string_view s) {
  if (s.empty()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!safeChar(s[i], i == 0)) return false;
  return true;
}

bool safeName(std::string_view s) { return safePath(s) && s.find("..") == std::string_view::npos; }

std::string_view trimSpace(std::string_view s) {
  const char* ws = " \t\r\n\v\f";
  auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::string currentFolderName(std::string_view raw) {
  std::string_view name = trimSpace(raw);
  if (!safePath(name) || name.find('/') != std::string_view::npos) return "";
  return std::string(name);
}

std::string manifestJson(const Manifest& m) {
  std::string out = "{\"app\":" + json(m.app).dump() + ",\"version\":" + json(m.version).dump() +
                    ",\"shell\":" + json(m.shell).dump() + ",\"built\":" + std::to_string(m.built) +
                    ",\"files\":{";
  bool first = true;
  for (const auto& [name, e] : m.files) {
    if (!first) out += ',';
    first = false;
    out += json(name).dump() + ":[" + json(e.hash).dump() + "," + std::to_string(e.size) + "]";
  }
  return out + "}}";
}

std::string filesDigestJson(const std::map<std::string, FileEntry>& files) {
  std::string out = "{";
  bool first = true;
  for (const auto& [name, e] : files) {
    if (!first) out += ", ";
    first = false;
    out += json(name).dump() + ": [" + json(e.hash).dump() + ", " + std::to_string(e.size) + "]";
  }
  return out + "}";
}
