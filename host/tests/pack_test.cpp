#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "embedded.h"
#include "helpers.h"
#include "platform.h"

namespace fs = std::filesystem;

namespace {

// The shared sheet: a face from the payload's fonts folder, and addresses
// that stay as they are wherever the sheet is written.
constexpr const char* kBase =
    "@font-face { src: url(\"fonts/a.woff2\"); }\n"
    ".x { background: url(data:image/png;base64,AA), url('/icon.svg'), url(https://cdn.example/b.png); }";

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
    writeFile(app + "/base.css", kBase);
    writeFile(app + "/app.css", "/* app */\n/* @shared base.css */\nbody{}");
    writeFile(app + "/src/main.js", "import './ui.js';");
    writeFile(app + "/src/ui.js", "export {};");
    writeFile(app + "/i18n/ar.json", "{}");
    writeFile(app + "/.gitkeep", "");
    writeFile(data.root + "/vendor.js", "export const adhan = 1;");
    writeFile(data.root + "/extras.txt", "# npm files\n\nsrc/vendor/adhan.js\t" + data.root + "/vendor.js\n");
  }
  Packed pack(const std::string& extras = "", const std::string& flags = "") {
    std::string cmd = "SOURCE_DATE_EPOCH=1700000000 '" FARSEL_PACKER "' --app '" + app + "' --extras '" +
                      (extras.empty() ? data.root + "/extras.txt" : extras) + "' --out '" + out + "' --pack '" +
                      data.root + "/p.pack' " + flags + " >/dev/null 2>&1";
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
  // The shared rules are written into the sheet in place of its marker line
  // and do not ship on their own.
  EXPECT_EQ(readFile(out + "/app.css"), std::string("/* app */\n") + kBase + "\nbody{}");
  EXPECT_FALSE(fs::exists(out + "/base.css"));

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

  writeFile(app + "/app.css", "/* @shared base.css */\nbody{color:red}");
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

// The release and the site come from the build's options; the worker lists
// every module; the page preloads the entry module, its FIRST table, the home
// view and their static imports, but not what loads later.
TEST_F(Pack, DerivedFactsAndModuleLists) {
  writeFile(app + "/index.html", "<meta content=\"@RELEASE@ @SITE@\">\n<!-- @PRELOAD@ -->\n");
  writeFile(app + "/sw.js", "const MODULES = [/* @MODULES@ */];");
  writeFile(app + "/radio/src/10-config.js", "var SITE = '@SITE@';");
  writeFile(app + "/src/main.js",
            "const FIRST = {\n  store: './store.js', ui: './ui.js',\n};\n"
            "const LOAD = {\n  home: () => import('./views/home.js'),\n  more: () => import('./views/more.js'),\n};\n");
  writeFile(app + "/src/store.js", "import {\n  a,\n  b,\n} from './data/cities.js';\nexport * from \"./fx.js\";\n");
  writeFile(app + "/src/views/home.js", "import { t } from '../i18n.js';\nconst later = () => import('../sheets.js');\n");
  for (const char* f : {"data/cities.js", "fx.js", "i18n.js", "sheets.js", "views/more.js"})
    writeFile(app + "/src/" + f, "export {};");
  const std::string flags = "--release 2.7.1 --site https://publisher.example";
  Packed p = pack("", flags);
  ASSERT_EQ(p.rc, 0);
  std::string build;
  for (const auto& [n, e] : p.man.files)
    if (n.starts_with("v-")) build = n.substr(0, n.find('/'));
  std::string links;
  for (const char* m : {"main.js", "store.js", "ui.js", "views/home.js", "data/cities.js", "fx.js", "i18n.js"})
    links += "<link rel=\"modulepreload\" href=\"" + build + "/src/" + m + "\">\n";
  EXPECT_EQ(readFile(out + "/index.html"), "<meta content=\"2.7.1 https://publisher.example\">\n" + links);
  std::string list;
  for (const char* m : {"data/cities.js", "fx.js", "i18n.js", "main.js", "sheets.js", "store.js", "ui.js",
                        "vendor/adhan.js", "views/home.js", "views/more.js"})
    list += std::string("\n  '") + m + "',";
  EXPECT_EQ(readFile(out + "/sw.js"), "const MODULES = [" + list + "\n];");
  EXPECT_EQ(readFile(out + "/radio/src/10-config.js"), "var SITE = 'https://publisher.example';");

  // A page that asks for preload links from an entry module without its
  // FIRST table, or for a module that is not there, fails the build.
  writeFile(app + "/src/main.js", "const LOAD = { home: () => import('./views/home.js') };");
  EXPECT_NE(pack("", flags).rc, 0);
  writeFile(app + "/src/main.js", "const FIRST = { gone: './gone.js' };\nconst LOAD = { home: () => import('./views/home.js') };");
  EXPECT_NE(pack("", flags).rc, 0);
}

TEST_F(Pack, RadioScriptShellAndOwnManifest) {
  writeFile(app + "/radio/index.html", "<html data-shell=\"@SHELL@\"><script src=\"app.@SHELL@.js\">");
  writeFile(app + "/radio/sw.js", "const VERSION = '@SHELL@';");
  writeFile(app + "/radio/app.css", "/* @shared base.css */\nbody{}");
  writeFile(app + "/radio/src/20-b.js", "var b = 2;");
  writeFile(app + "/radio/src/10-a.js", "var a = 1;\n");
  writeFile(app + "/radio/i18n/fr.json", "{}");
  const Packed p = pack();
  ASSERT_EQ(p.rc, 0);
  Manifest radio;
  ASSERT_EQ(parseManifest(readFile(out + "/radio/app-manifest.json"), radio).text(), "");
  EXPECT_EQ(radio.app, "quran-radio");
  EXPECT_EQ(radio.shell.size(), 10u);
  EXPECT_EQ(radio.built, 1700000000);
  EXPECT_EQ(radio.version, plat::sha256hex(filesDigestJson(radio.files)).substr(0, 12));
  // One script from the parts in name order; the sources stay out.
  const std::string js = "app." + radio.shell + ".js";
  EXPECT_EQ(readFile(out + "/radio/" + js),
            "(function () {\n'use strict';\n\n// 10-a.js\nvar a = 1;\n\n// 20-b.js\nvar b = 2;\n})();\n");
  EXPECT_FALSE(fs::exists(out + "/radio/src"));
  EXPECT_FALSE(fs::exists(out + "/radio/app.css"));
  EXPECT_EQ(readFile(out + "/radio/index.html"),
            "<html data-shell=\"" + radio.shell + "\"><script src=\"app." + radio.shell + ".js\">");
  EXPECT_EQ(readFile(out + "/radio/sw.js"), "const VERSION = '" + radio.shell + "';");
  std::set<std::string> names;
  for (const auto& [name, e] : radio.files) {
    names.insert(name);
    EXPECT_EQ(e.hash, plat::sha256hex(readFile(out + "/radio/" + name))) << name;
  }
  EXPECT_EQ(names, (std::set<std::string>{"app." + radio.shell + ".css", js, "i18n/fr.json", "index.html", "sw.js"}));
  // Its sheet holds the shared rules, the font reached one folder up.
  EXPECT_EQ(readFile(out + "/radio/app." + radio.shell + ".css"),
            "@font-face { src: url(\"../fonts/a.woff2\"); }\n"
            ".x { background: url(data:image/png;base64,AA), url('/icon.svg'), url(https://cdn.example/b.png); }\n"
            "body{}");
  // The main manifest carries the radio's files, its manifest included.
  EXPECT_EQ(p.man.files.count("radio/" + js), 1u);
  EXPECT_EQ(p.man.files.count("radio/app-manifest.json"), 1u);

  // A change to one part gives a new radio shell.
  writeFile(app + "/radio/src/20-b.js", "var b = 3;");
  pack();
  Manifest again;
  (void)parseManifest(readFile(out + "/radio/app-manifest.json"), again);
  EXPECT_NE(again.shell, radio.shell);
  EXPECT_FALSE(fs::exists(out + "/radio/" + js));

  // So does a change to the rules the radio's sheet shares with the app.
  writeFile(app + "/base.css", ":root{}");
  pack();
  Manifest shared;
  (void)parseManifest(readFile(out + "/radio/app-manifest.json"), shared);
  EXPECT_NE(shared.shell, again.shell);
}

// A sheet that would ship without the shared rules stops the build: the
// shared sheet gone, or a sheet without its marker line (or with two).
TEST_F(Pack, SharedRulesMissingFail) {
  writeFile(app + "/radio/index.html", "<html>");
  writeFile(app + "/radio/src/10-a.js", "var a = 1;");
  const std::string marked = "/* @shared base.css */\nbody{}";
  const struct {
    const char* file;
    std::string text;  // "" removes the file
  } cases[] = {
      {"base.css", ""},
      {"app.css", "body{}"},
      {"radio/app.css", "body{}"},
      {"radio/app.css", "body{} /* @shared base.css */"},
      {"app.css", marked + "\n/* @shared base.css */\n"},
  };
  for (const auto& c : cases) {
    writeFile(app + "/radio/app.css", marked);
    writeFile(app + "/app.css", marked);
    writeFile(app + "/base.css", kBase);
    ASSERT_EQ(pack().rc, 0);
    if (c.text.empty()) fs::remove(app + "/" + c.file);
    else writeFile(app + "/" + c.file, c.text);
    EXPECT_NE(pack().rc, 0) << c.file << ": " << c.text;
  }
}

TEST_F(Pack, MissingExtraFails) {
  writeFile(data.root + "/bad.txt", "quran.json\t" + data.root + "/nowhere.json\n");
  EXPECT_NE(pack(data.root + "/bad.txt").rc, 0);
}

// A name the updater would refuse never gets into a payload: "a..b.js"
// would pack, then fail every update with "bad file entry".
TEST_F(Pack, NamesTheUpdaterRefusesDoNotPack) {
  writeFile(app + "/src/a..b.js", "export {};");
  EXPECT_NE(pack().rc, 0);
  fs::remove(app + "/src/a..b.js");
  writeFile(data.root + "/dots.txt", "src/vendor/a..b.js\t" + data.root + "/vendor.js\n");
  EXPECT_NE(pack(data.root + "/dots.txt").rc, 0);
  EXPECT_EQ(pack().rc, 0);
}

TEST(ManifestFormat, DigestTextAndCompactManifest) {
  std::map<std::string, FileEntry> files = {{"b.js", {"bb", 2}}, {"a.txt", {"aa", 10}}};
  EXPECT_EQ(filesDigestJson(files), R"({"a.txt": ["aa", 10], "b.js": ["bb", 2]})");
  Manifest m{"farsel-app", "v", "s", -5, files};
  EXPECT_EQ(manifestJson(m),
            R"({"app":"farsel-app","version":"v","shell":"s","built":-5,"files":{"a.txt":["aa",10],"b.js":["bb",2]}})");
}

}  // namespace
