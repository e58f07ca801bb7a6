// The update tests' common ground: an older active payload, a newer one
// published by a fake publisher, and a fresh data folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "helpers.h"
#include "platform.h"
#include "store.h"

inline const std::map<std::string, std::string> kOld = {
    {"index.html", "old page"}, {"src/main.js", "old main"}, {"quran.json", "[1,2,3]"}};
inline const std::map<std::string, std::string> kNew = {
    {"index.html", "new page"}, {"src/main.js", "old main"}, {"quran.json", "[1,2,3]"}, {"src/views/home.js", "home"}};

class Update : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::setEnv("FARSEL_SITE", pub.site());
    testState().current.store(memPayload(kOld, 100));
    remote = manifestFor(kNew, 200, &remoteMan);
    pub.setPayload(kNew, remote);
  }
  std::vector<std::string> storeEntries() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(data.store, ec))
      out.push_back(std::filesystem::relative(e.path(), data.store).generic_string());
    std::sort(out.begin(), out.end());
    return out;
  }
  TempData data;
  FakePublisher pub;
  std::string remote;
  Manifest remoteMan;
};
