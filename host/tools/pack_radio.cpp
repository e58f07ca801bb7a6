#include "pack_radio.h"

#include <vector>

#include "manifest.h"
#include "platform.h"

namespace {

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (auto pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
    s.replace(pos, from.size(), to);
}

}  // namespace

std::string packRadio(Files& files, std::int64_t built) {
  const std::string dir(kRadioDir);
  if (!files.contains(dir + "index.html")) return "";
  const std::string srcDir = dir + "src/";

  // One script: the parts share one function scope, in their name order
  // (the map is sorted), so no part leaks a global.
  std::string script = "(function () {\n'use strict';\n";
  int parts = 0;
  for (auto it = files.lower_bound(srcDir); it != files.end() && it->first.starts_with(srcDir);) {
    if (!it->first.ends_with(".js")) return "unexpected radio source " + it->first;
    script += "\n// " + it->first.substr(srcDir.size()) + "\n" + it->second;
    if (!script.ends_with("\n")) script += '\n';
    it = files.erase(it);
    ++parts;
  }
  if (parts == 0) return "no radio script sources in " + srcDir;
  script += "})();\n";

  auto css = files.find(dir + "app.css");
  if (css == files.end()) return "missing " + dir + "app.css";
  std::string style = std::move(css->second);
  files.erase(css);

  // The shell id names the radio's content as the browser sees it, before
  // the id itself is written into the page and the worker.
  std::vector<std::string_view> digest;
  const std::string scriptKey = dir + "app.js", styleKey = dir + "app.css";
  Files radio;
  for (const auto& [name, data] : files)
    if (name.starts_with(dir) && name != dir + std::string(kManifestName)) radio[name] = data;
  radio[scriptKey] = script;
  radio[styleKey] = style;
  for (const auto& [name, data] : radio) digest.push_back(name), digest.push_back(data);
  const std::string shell = plat::sha256hex(digest).substr(0, 10);

  radio.erase(scriptKey);
  radio.erase(styleKey);
  radio[dir + "app." + shell + ".js"] = std::move(script);
  radio[dir + "app." + shell + ".css"] = std::move(style);
  for (const char* top : {"index.html", "sw.js"})
    if (auto it = radio.find(dir + top); it != radio.end()) replaceAll(it->second, "@SHELL@", shell);

  Manifest m;
  m.app = kRadioAppId;
  m.shell = shell;
  m.built = built;
  for (const auto& [name, data] : radio)
    m.files[name.substr(dir.size())] = FileEntry{plat::sha256hex(data), static_cast<std::int64_t>(data.size())};
  m.version = plat::sha256hex(filesDigestJson(m.files)).substr(0, 12);

  for (auto& [name, data] : radio) files[name] = std::move(data);
  files[dir + std::string(kManifestName)] = manifestJson(m);
  return "";
}
