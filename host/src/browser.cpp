#include "browser.h"

#include <filesystem>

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

std::vector<std::string> appWindowArgs(const std::string& url) {
  const std::string profile = plat::join(plat::dataDir(), "browser");
  std::error_code ec;
  std::filesystem::create_directories(plat::pathOf(profile), ec);
  return {
      "--app=" + url,
      "--user-data-dir=" + profile,
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-background-mode",
      "--autoplay-policy=no-user-gesture-required",
      "--disable-background-timer-throttling",
      "--disable-renderer-backgrounding",
      "--disable-backgrounding-occluded-windows",
  };
}

void openAppWindow(const std::string& url) {
  if (std::string browser = findBrowser(); !browser.empty() && plat::startDetached(browser, appWindowArgs(url))) return;
  plat::openDefault(url);
}
