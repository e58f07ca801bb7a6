#include <gtest/gtest.h>

#include <filesystem>

#include "embedded.h"
#include "helpers.h"
#include "store.h"

namespace fs = std::filesystem;

namespace {

Manifest builtInManifest() {
  Manifest m;
  EXPECT_EQ(readManifest(*embeddedTree(), m).text(), "");
  return m;
}

// Writes a downloaded payload folder with a manifest of the given age.
std::string downloaded(const std::string& store, const std::string& name, std::int64_t built) {
  std::map<std::string, std::string> files = {{"index.html", "downloaded " + name}};
  writeFile(store + "/" + name + "/index.html", files["index.html"]);
  Manifest m;
  writeFile(store + "/" + name + "/app-manifest.json", manifestFor(files, built, &m));
  return m.version;
}

std::vector<std::string> folders(const std::string& store) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(store)) out.push_back(e.path().filename().string() + (e.is_directory() ? "/" : ""));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Store, BuiltInPayloadIsComplete) {
  Manifest m = builtInManifest();
  EXPECT_EQ(m.app, "farsel-app");
  EXPECT_EQ(m.version.size(), 12u);
  std::string index;
  ASSERT_TRUE(embeddedTree()->readAll("index.html", index));
  EXPECT_NE(index.find("content=\"" + m.shell + "\""), std::string::npos);
  for (const auto& [name, e] : m.files) {
    std::string data;
    ASSERT_TRUE(embeddedTree()->readAll(name, data)) << name;
    EXPECT_EQ(static_cast<std::int64_t>(data.size()), e.size) << name;
  }
}

TEST(Store, InitRootChoosesAndCleans) {
  const std::int64_t built = builtInManifest().built;
  const std::string builtInVersion = builtInManifest().version;
  struct Case {
    const char* what;
    std::string currentTxt;  // "-" for no file
    std::int64_t age;        // built of "v-new" relative to the built-in payload
    bool brokenManifest;
    bool servesDownload;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"newer download, CR LF", "v-new\r\n", 1, false, true, {"current.txt", "notes.txt", "v-new/"}},
      {"same age as built-in", "v-new", 0, false, false, {"current.txt", "notes.txt", "v-new/"}},
      {"older download", "  v-new\n", -1, false, false, {"current.txt", "notes.txt", "v-new/"}},
      {"broken manifest", "v-new", 1, true, false, {"current.txt", "notes.txt", "v-new/"}},
      {"name with a slash", "x/v-new", 1, false, false, {"current.txt", "notes.txt"}},
      {"name with a backslash", "x\\v-new", 1, false, false, {"current.txt", "notes.txt"}},
      {"no current.txt", "-", 1, false, false, {"notes.txt"}},
      {"current.txt is a folder", "<folder>", 1, false, false, {"notes.txt"}},
      {"names a linked folder", "v-link", 1, false, false, {"current.txt", "notes.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempData data;
    std::string version = downloaded(data.store, "v-new", built + c.age);
    downloaded(data.store, "v-old", built + 5);
    fs::create_directories(data.store + "/v-new.part/src");  // a pass cut short
    fs::create_directories(data.store + "/x");
    writeFile(data.store + "/notes.txt", "plain files stay");
    writeFile(data.store + "/current.txt.tmp", "v-other");  // a pass cut short before its rename
    // A link to a complete, newer payload elsewhere: never followed.
    downloaded(data.root, "outside", built + 1);
    // (Wine cannot make links; there the case meets no link at all.)
    std::error_code noLinks;
    fs::create_directory_symlink(data.root + "/outside", data.store + "/v-link", noLinks);
    if (c.brokenManifest) writeFile(data.store + "/v-new/app-manifest.json", "{\"app\":\"farsel-app\"");
    if (c.currentTxt == "<folder>")
      fs::create_directories(data.store + "/current.txt/sub");
    else if (c.currentTxt != "-")
      writeFile(data.store + "/current.txt", c.currentTxt);

    initRoot(testState().current);
    auto cur = testState().current.load();
    EXPECT_EQ(cur->man.version, c.servesDownload ? version : builtInVersion);
    std::string index;
    cur->fsys->readAll("index.html", index);
    EXPECT_EQ(index == "downloaded v-new", c.servesDownload);
    EXPECT_EQ(folders(data.store), c.left);
    EXPECT_TRUE(fs::exists(data.root + "/outside/index.html"));
  }
}

TEST(Store, EmptyStoreServesBuiltIn) {
  TempData data;
  initRoot(testState().current);
  EXPECT_EQ(testState().current.load()->man.version, builtInManifest().version);
  EXPECT_FALSE(fs::exists(data.store));
}

TEST(Store, DiskNamesStayInsideTheFolder) {
  // ".." anywhere is refused, inside an element too: the packer, the updater
  // and the folder tree share this one rule.
  for (const char* bad : {"../x", "a/../../x", "..", "a\\b", "c:d", ".hidden", "/abs", "a//..//b/..", "v-1/a..b", "a..b.js"})
    EXPECT_FALSE(safeName(bad)) << bad;
  for (const char* good : {"index.html", "src/views/home.js", "v-1/a.b", "_x"}) EXPECT_TRUE(safeName(good)) << good;
}

}  // namespace
