/*
 * The release and site facts are written into the page and the radio settings. The worker gets a
 * list of every module under src/, and the page gets modulepreload links. The preload set starts
 * from the entry module's FIRST table and home view, then follows the static imports found by a
 * line-start scan, resolving each relative path against its importer. Every import must stay
 * inside src/, and any failure returns an error text.
 */
#include "pack_shell.h"

#include <set>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kSrc = "src/";
constexpr std::string_view kEntry = "src/main.js";

// "src/views/home.js" + "../ui.js" -> "src/ui.js"; "" when it leaves src/ or
// is not relative.
std::string resolve(const std::string& from, std::string_view importPath) {
  if (!importPath.starts_with("./") && !importPath.starts_with("../")) return "";
  std::vector<std::string> parts;
  std::string_view dir(from);
  // The importer's folder comes first: "src/views/home.js" gives "src/views", which is split into
  // ["src", "views"].
  dir = dir.substr(0, dir.rfind('/'));
  for (std::string_view rest = dir;;) {
    auto slash = rest.find('/');
    parts.emplace_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  for (std::string_view rest = importPath;;) {
    auto slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (part == "..") {
      // A ".." that would climb above the top folder gives "".
      if (parts.empty()) return "";
      parts.pop_back();
    } else if (part != "." && !part.empty()) {
      parts.emplace_back(part);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  // Paths that end up outside src/ give "", which the callers report as an error.
  return out.starts_with(kSrc) ? out : "";
}

// The quoted texts of `s`, in order.
std::vector<std::string_view> quoted(std::string_view s) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\'' && s[i] != '"') continue;
    auto end = s.find(s[i], i + 1);
    // A quote that is never closed ends the scan; inside a quote, a quote of the other kind is
    // plain text.
    if (end == std::string_view::npos) break;
    out.push_back(s.substr(i + 1, end - i - 1));
    i = end;
  }
  return out;
}

// The specifiers of a module's static imports and re-exports: statements
// that start a line ("import x from './a.js';", "import './a.js';",
// "export { y } from './b.js';"), possibly over several lines up to their
// semicolon. Dynamic imports ("import(") are not followed.
std::vector<std::string_view> staticImports(std::string_view code) {
  std::vector<std::string_view> out;
  // Only positions at the start of a line are tested, so indented statements are not seen.
  for (std::size_t at = 0; at < code.size();) {
    std::string_view rest = code.substr(at);
    bool imp = rest.starts_with("import ") || rest.starts_with("import{") || rest.starts_with("import'") ||
               rest.starts_with("import\"");
    bool exp = rest.starts_with("export {") || rest.starts_with("export *");
    if (imp || exp) {
      // A statement runs to its first ';', or to the end of the code if it has none.
      std::string_view stmt = rest.substr(0, rest.find(';'));
      auto from = stmt.rfind(" from");
      if (from == std::string_view::npos) from = stmt.rfind("}from");
      // An export without "from" ("export { y };") is skipped. A bare import ("import './a.js'")
      // takes the first quoted text of the whole statement.
      if (from != std::string_view::npos || imp) {
        auto names = quoted(from == std::string_view::npos ? stmt : stmt.substr(from));
        if (!names.empty()) out.push_back(names.front());
      }
    }
    auto eol = rest.find('\n');
    if (eol == std::string_view::npos) break;
    at += eol + 1;
  }
  return out;
}

// The roots of the first drawing: the entry module, the modules of its FIRST
// table and the home view of its LOAD table.
std::string firstRoots(const Files& files, std::vector<std::string>& roots) {
  auto entry = files.find(std::string(kEntry));
  if (entry == files.end()) return "no " + std::string(kEntry) + " to preload";
  const std::string& code = entry->second;
  roots.push_back(entry->first);
  // The table runs from "const FIRST = {" to the first "};" after it. Every quoted text inside it
  // is resolved as a path, and a non-relative one becomes "".
  auto table = code.find("const FIRST = {");
  auto end = table == std::string::npos ? table : code.find("};", table);
  if (end == std::string::npos) return "no FIRST table in " + std::string(kEntry);
  for (auto importPath : quoted(std::string_view(code).substr(table, end - table))) roots.push_back(resolve(entry->first, importPath));
  constexpr std::string_view kHome = "home: () => import(";
  auto home = code.find(kHome);
  if (home == std::string::npos) return "no home view in the LOAD table of " + std::string(kEntry);
  home += kHome.size();
  // The home view's path is the first quoted text before the first ')' after "import(".
  auto names = quoted(std::string_view(code).substr(home, code.find(')', home) - home));
  if (names.empty()) return "no home view in the LOAD table of " + std::string(kEntry);
  roots.push_back(resolve(entry->first, names.front()));
  return "";
}

}  // namespace

void stampFacts(Files& files, const ShellFacts& facts) {
  // fillIn skips whichever of these files the payload lacks.
  fillIn(files, {"index.html", "radio/src/10-config.js"}, "@RELEASE@", facts.release);
  fillIn(files, {"index.html", "radio/src/10-config.js"}, "@SITE@", facts.site);
}

std::string stampModuleLists(Files& files) {
  if (auto sw = files.find("sw.js"); sw != files.end()) {
    std::string list;
    // Each .js file under src/ adds a line such as "  'main.js',", listed without "src/" and in
    // name order.
    for (auto it = files.lower_bound(std::string(kSrc)); it != files.end() && it->first.starts_with(kSrc); ++it)
      if (it->first.ends_with(".js")) list += "\n  '" + it->first.substr(kSrc.size()) + "',";
    replaceAll(sw->second, "/* @MODULES@ */", list + "\n");
  }
  auto page = files.find("index.html");
  // Without the page or its marker, the preload roots are never checked.
  if (page == files.end() || page->second.find("<!-- @PRELOAD@ -->") == std::string::npos) return "";
  std::vector<std::string> todo;
  if (std::string err = firstRoots(files, todo); !err.empty()) return err;
  // In the order found, so the entry module's link comes first.
  std::set<std::string> seen;
  std::string links;
  for (std::size_t i = 0; i < todo.size(); ++i) {
    const std::string name = todo[i];
    if (name.empty()) return "a first-drawing module outside src/";
    // Modules already linked are skipped, so import cycles end.
    if (!seen.insert(name).second) continue;
    auto it = files.find(name);
    if (it == files.end()) return "preloaded module missing: " + name;
    links += "<link rel=\"modulepreload\" href=\"@BUILD@/" + name + "\">\n";
    for (auto importPath : staticImports(it->second)) {
      std::string dep = resolve(name, importPath);
      if (dep.empty()) return "import outside src/ in " + name + ": " + std::string(importPath);
      todo.push_back(dep);
    }
  }
  // The entry module always adds a link, so links is not empty here; this drops the last newline.
  links.pop_back();
  replaceAll(page->second, "<!-- @PRELOAD@ -->", links);
  return "";
}
