#include "browser.h"

#include "platform.h"

namespace {

struct Place {
  const char* var;
  std::vector<const char*> below;
};

const std::vector<const char*> kEdge = {"Microsoft", "Edge", "Application", "msedge.exe"};
const std::vector<const char*> kChrome = {"Google", "Chrome", "Application", "chrome.exe"};

const Place kPlaces[] = {
    {"ProgramFiles(x86)", kEdge}, {"ProgramFiles", kEdge},      {"LOCALAPPDATA", kEdge},
    {"ProgramFiles", kChrome},    {"ProgramFiles(x86)", kChrome}, {"LOCALAPPDATA", kChrome},
};

}  // namespace

std::vector<std::string> browserCandidates(const std::function<std::string(const char*)>& env) {
  std::vector<std::string> out;
  for (const auto& place : kPlaces) {
    std::string path = env(place.var);
    if (path.empty()) continue;
    for (const char* el : place.below) path = plat::join(path, el);
    out.push_back(std::move(path));
  }
  for (const auto& p : plat::systemBrowsers()) out.push_back(p);
  return out;
}

std::string findBrowser() {
  for (const auto& c : browserCandidates(plat::env))
    if (plat::isFile(c)) return c;
  return "";
}
