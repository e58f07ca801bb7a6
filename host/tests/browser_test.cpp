#include <gtest/gtest.h>

#include <filesystem>

#include "browser.h"
#include "helpers.h"
#include "platform.h"

namespace {

std::string path(std::initializer_list<std::string> els) {
  std::string p;
  for (const auto& e : els) p = plat::join(p, e);
  return p;
}

TEST(Browser, CandidatesInOrderSkippingUnsetVariables) {
  const std::map<std::string, std::string> vars = {{"ProgramFiles(x86)", "X86"}, {"LOCALAPPDATA", "L"}};
  auto env = [&](const char* name) {
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  };
  std::vector<std::string> want = {
      path({"X86", "Microsoft", "Edge", "Application", "msedge.exe"}),
      path({"L", "Microsoft", "Edge", "Application", "msedge.exe"}),
      path({"X86", "Google", "Chrome", "Application", "chrome.exe"}),
      path({"L", "Google", "Chrome", "Application", "chrome.exe"}),
  };
  for (const auto& p : plat::systemBrowsers()) want.push_back(p);
  EXPECT_EQ(browserCandidates(env), want);
}

TEST(Browser, FirstExistingFileWins) {
  TempData data;
  const std::string pf = data.root + "/pf", local = data.root + "/local";
  // Edge's place holds a folder, not a program; Chrome below LOCALAPPDATA is real.
  std::filesystem::create_directories(pf + "/Microsoft/Edge/Application/msedge.exe");
  writeFile(local + "/Google/Chrome/Application/chrome.exe", "");
  plat::setEnv("ProgramFiles", pf);
  plat::setEnv("LOCALAPPDATA", local);
  plat::setEnv("ProgramFiles(x86)", "");
  EXPECT_EQ(findBrowser(), path({local, "Google", "Chrome", "Application", "chrome.exe"}));
  writeFile(pf + "/Google/Chrome/Application/chrome.exe", "");
  EXPECT_EQ(findBrowser(), path({pf, "Google", "Chrome", "Application", "chrome.exe"}));
  plat::setEnv("ProgramFiles", "");
  plat::setEnv("LOCALAPPDATA", "");
}

}  // namespace
