/*
 * The shared stylesheet is spliced into each named sheet at its marker line, and the shared sheet
 * is removed from the map. rebaseUrls prefixes each relative url() address with one "../" for
 * every folder level of the receiving sheet. The shared sheet is taken out before any sheet is
 * checked, so an error return leaves the map without it, and any sheets before the failing one
 * already filled in.
 */
#include "pack_sheets.h"

namespace {

// The shared sheet's addresses are relative to the payload's root; a sheet
// "radio/app.css" reaches the same files through "../".
std::string rebaseUrls(std::string_view css, std::string_view up) {
  if (up.empty()) return std::string(css);
  std::string out;
  constexpr std::string_view kUrl = "url(";
  std::size_t at = 0;
  for (auto u = css.find(kUrl); u != std::string_view::npos; u = css.find(kUrl, at)) {
    std::size_t start = u + kUrl.size();
    while (start < css.size() && (css[start] == ' ' || css[start] == '"' || css[start] == '\'')) ++start;
    // The address ends at the next quote, space or closing paren; if there is none, it runs to the
    // end of the text.
    const std::string_view address = css.substr(start, css.find_first_of("\"') ", start) - start);
    const auto colon = address.find(':');
    const bool relative = !address.empty() && address[0] != '/' && address[0] != '#' &&
                          (colon == std::string_view::npos || address.find('/') < colon);
    // This copies up to the address start only; the address itself is copied with the next chunk,
    // so with up "../" the rule url("img/a.png") becomes url("../img/a.png").
    out += css.substr(at, start - at);
    if (relative) out += up;
    at = start;
  }
  out += css.substr(at);
  return out;
}

}  // namespace

std::string writeSharedSheet(Files& files, std::initializer_list<std::string> sheets) {
  auto shared = files.find(std::string(kSharedSheet));
  const bool found = shared != files.end();
  std::string rules;
  if (found) {
    rules = std::move(shared->second);
    files.erase(shared);
    // The rules end in a newline because they replace the marker together with its own newline.
    if (!rules.ends_with("\n")) rules += '\n';
  }
  for (const std::string& name : sheets) {
    auto sheet = files.find(name);
    if (sheet == files.end()) continue;
    std::string& css = sheet->second;
    const auto at = css.find(kSharedMarker);
    auto end = at == std::string::npos ? at : at + kSharedMarker.size();
    // The marker must fill its own line: it is preceded by a newline or the start of the text, and
    // followed by a newline or the end of the text.
    if (at == std::string::npos || (at > 0 && css[at - 1] != '\n') || (end < css.size() && css[end] != '\n'))
      return name + " has no line " + std::string(kSharedMarker);
    if (css.find(kSharedMarker, end) != std::string::npos) return name + " has " + std::string(kSharedMarker) + " twice";
    // This is checked after the marker, so a sheet lacking the marker reports that first.
    if (!found) return "missing " + std::string(kSharedSheet) + ", which " + name + " takes in";
    std::string up;
    // There is one "../" per slash: "radio/app.css" gets "../" and "app.css" gets none.
    for (char c : name)
      if (c == '/') up += "../";
    // The marker's trailing newline is swallowed too, so no blank line is left behind.
    if (end < css.size()) ++end;
    css.replace(at, end - at, rebaseUrls(rules, up));
  }
  return "";
}
