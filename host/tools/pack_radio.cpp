#include "pack_radio.h"

#include "manifest.h"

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
  const std::string scriptKey = dir + "app.js", styleKey = dir + "app.css";
  Files radio;
  for (const auto& [name, data] : files)
    if (name.starts_with(dir) && name != dir + std::string(kManifestName)) radio[name] = data;
  radio[scriptKey] = script;
  radio[styleKey] = style;
  const std::string shell = digestOf(radio).substr(0, 10);

  radio.erase(scriptKey);
  radio.erase(styleKey);
  radio[dir + "app." + shell + ".js"] = std::move(script);
  radio[dir + "app." + shell + ".css"] = std::move(style);
  fillIn(radio, {dir + "index.html", dir + "sw.js"}, "@SHELL@", shell);
  const std::string manifest = manifestJson(manifestOf(kRadioAppId, shell, built, radio, dir));

  for (auto& [name, data] : radio) files[name] = std::move(data);
  files[dir + std::string(kManifestName)] = manifest;
  return "";
}
