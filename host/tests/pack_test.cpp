#include <gtest/gtest.h>

#include <filesystem>

#include "embedded.h"
#include "helpers.h"
#include "platform.h"

namespace fs = std::filesystem;

namespace {

struct Packed {
  int rc;
  Manifest man;
  std::string raw;
};

class Pack : public ::testing::Test {
 protected:
  void SetUp() override {
    app = data.root + "/app";
    out = data.root + "/out";
    writeFile(app + "/index.html",
              "<meta name=\"app-version\" content=\"@SHELL@\"><script type=\"module\" src=\"@BUILD@/src/main.js\">");
    writeFile(app + "/sw.js", "const VERSION = '@SHELL@'; const LIST = ['@BUILD@/src/main.js'];");
    writeFile(app + "/app.css", "body{}");
    writeFile(app + "/src/main.js", "import './ui.js';");
    writeFile(app + "/src/ui.js", "export {};");
    writeFile(app + "/i18n/ar.json", "{}");
    writeFile(app + "/.gitkeep", "");
    writeFile(data.root + "/vendor.js", "export const adhan = 1;");
    writeFile(data.root + "/extras.txt", "# npm files\n\nsrc/vendor/adhan.js\t" + data.root + "/vendor.js\n");
  }
  Packed pack(const std::string& extras = "") {
    std::string cmd = "SOURCE_DATE_EPOCH=1700000000 '" FARSEL_PACKER "' --app '" + app + "' --extras '" +
                      (extras.empty() ? data.root + "/extras.txt" : extras) + "' --out '" + out + "' --pack '" +
                      data.root + "/p.pack' >/dev/null 2>&1";
    Packed p{std::system(cmd.c_str()), {}, ""};
    p.raw = readFile(out + "/app-manifest.json");
    (void)parseManifest(p.raw, p.man);
    return p;
  }
  TempData data;
  std::string app, out;
};

std::string buildFolderOf(const std::map<std::string, std::string>& shellCode) {
  std::vector<std::string_view> parts;
  for (const auto& [n, d] : shellCode) parts.push_back(n), parts.push_back(d);
  return "v-" + plat::sha256hex(parts).substr(0, 8);
}

TEST_F(Pack, LayoutManifestAndShellId) {
  Packed p = pack();
  ASSERT_EQ(p.rc, 0);
  const std::string build = buildFolderOf({{"i18n/ar.json", "{}"},
                                           {"src/main.js", "import './ui.js';"},
                                           {"src/ui.js", "export {};"},
                                           {"src/vendor/adhan.js", "export const adhan = 1;"}});
  EXPECT_EQ(readFile(out + "/" + build + "/src/vendor/adhan.js"), "export const adhan = 1;");
  EXPECT_EQ(readFile(out + "/" + build + "/i18n/ar.json"), "{}");
  EXPECT_TRUE(fs::exists(out + "/src/main.js"));
  EXPECT_FALSE(fs::exists(out + "/.gitkeep"));

  EXPECT_EQ(p.raw.rfind("{\"app\":\"farsel-app\",\"version\":\"" + p.man.version + "\",\"shell\":\"" + p.man.shell +
                            "\",\"built\":1700000000,\"files\":{",
                        0),
            0u);
  // index.html, sw.js, app.css, four shell files and their four copies
  EXPECT_EQ(p.man.files.size(), 11u);
  EXPECT_EQ(p.man.version, plat::sha256hex(filesDigestJson(p.man.files)).substr(0, 12));
  EXPECT_EQ(p.man.shell.size(), 10u);
  EXPECT_EQ(readFile(out + "/index.html"), "<meta name=\"app-version\" content=\"" + p.man.shell +
                                               "\"><script type=\"module\" src=\"" + build + "/src/main.js\">");
  EXPECT_EQ(readFile(out + "/sw.js"), "const VERSION = '" + p.man.shell + "'; const LIST = ['" + build + "/src/main.js'];");
  for (const auto& [name, e] : p.man.files) {
    std::string d = readFile(out + "/" + name);
    EXPECT_EQ(e.hash, plat::sha256hex(d)) << name;
    EXPECT_EQ(e.size, static_cast<std::int64_t>(d.size())) << name;
  }

  // The pack carries the same files plus the manifest.
  MemFs packed;
  const std::string blob = readFile(data.root + "/p.pack");
  ASSERT_EQ(parsePack(blob, packed).text(), "");
  Manifest fromPack;
  EXPECT_EQ(readManifest(packed, fromPack).text(), "");
  EXPECT_EQ(fromPack.version, p.man.version);
  for (const auto& [name, e] : p.man.files) {
    std::string d;
    EXPECT_TRUE(packed.readAll(name, d));
    EXPECT_EQ(d, readFile(out + "/" + name)) << name;
  }
}

TEST_F(Pack, IdsFollowTheirFiles) {
  const Packed first = pack();
  ASSERT_EQ(first.rc, 0);
  EXPECT_EQ(pack().raw, first.raw);  // reproducible

  writeFile(app + "/app.css", "body{color:red}");
  const Packed css = pack();
  EXPECT_NE(css.man.shell, first.man.shell);
  EXPECT_NE(css.man.version, first.man.version);
  EXPECT_EQ(css.man.files.count("src/main.js"), 1u);
  auto buildOf = [](const Manifest& m) {
    for (const auto& [n, e] : m.files)
      if (n.starts_with("v-")) return n.substr(0, n.find('/'));
    return std::string();
  };
  EXPECT_EQ(buildOf(css.man), buildOf(first.man));

  writeFile(app + "/src/ui.js", "export const x = 1;");
  fs::remove(app + "/i18n/ar.json");
  const Packed mod = pack();
  EXPECT_NE(buildOf(mod.man), buildOf(css.man));
  EXPECT_NE(mod.man.shell, css.man.shell);
  // The old build folder and removed files leave the output.
  EXPECT_FALSE(fs::exists(out + "/" + buildOf(css.man)));
  EXPECT_FALSE(fs::exists(out + "/i18n"));
}

TEST_F(Pack, MissingExtraFails) {
  writeFile(data.root + "/bad.txt", "quran.json\t" + data.root + "/nowhere.json\n");
  EXPECT_NE(pack(data.root + "/bad.txt").rc, 0);
}

TEST(ManifestFormat, DigestTextAndCompactManifest) {
  std::map<std::string, FileEntry> files = {{"b.js", {"bb", 2}}, {"a.txt", {"aa", 10}}};
  EXPECT_EQ(filesDigestJson(files), R"({"a.txt": ["aa", 10], "b.js": ["bb", 2]})");
  Manifest m{"farsel-app", "v", "s", -5, files};
  EXPECT_EQ(manifestJson(m),
            R"({"app":"farsel-app","version":"v","shell":"s","built":-5,"files":{"a.txt":["aa",10],"b.js":["bb",2]}})");
}

}  // namespace
