#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "browser.h"
#include "helpers.h"
#include "platform.h"

namespace {

TEST(Browser, CandidatesInOrderSkippingUnsetVariables) {
  const std::map<std::string, std::string> vars = {{"ProgramFiles(x86)", "X86"}, {"LOCALAPPDATA", "L"}};
  auto env = [&](const char* name) {
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  };
  auto path = [](std::initializer_list<const char*> els) {
    std::string p;
    for (const char* e : els) p = plat::join(p, e);
    return p;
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
  setenv("ProgramFiles", pf.c_str(), 1);
  setenv("LOCALAPPDATA", local.c_str(), 1);
  unsetenv("ProgramFiles(x86)");
  EXPECT_EQ(findBrowser(), local + "/Google/Chrome/Application/chrome.exe");
  writeFile(pf + "/Google/Chrome/Application/chrome.exe", "");
  EXPECT_EQ(findBrowser(), pf + "/Google/Chrome/Application/chrome.exe");
  unsetenv("ProgramFiles");
  unsetenv("LOCALAPPDATA");
}

}  // namespace
